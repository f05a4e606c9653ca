#pragma once
// A company of its own for one test: a temporary Windows folder with the host configuration, a host
// folder with the company's PARPE.INI, an archive folder with an empty record store, and a folder
// for temporary files. While it lives, CELLARIX_WINDIR and CartellaWindows name its Windows folder;
// both are restored, and every record-manager session is ended, when it goes.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace cellarix::testing {

class TempCompany {
public:
    explicit TempCompany(const QString& codice = QStringLiteral("001"));
    ~TempCompany();
    TempCompany(const TempCompany&) = delete;
    TempCompany& operator=(const TempCompany&) = delete;

    // False when a folder, a profile or the store could not be made (see errore()).
    bool isValid() const { return errore_.isEmpty(); }
    QString errore() const { return errore_; }

    QString codice() const { return codice_; }
    QString root() const { return dir_.path(); }
    // Linux paths, each without a trailing separator.
    QString cartellaWindows() const;
    QString cartellaHost() const;
    QString cartellaArchivi() const;
    QString cartellaTemporanei() const;

    // Writes a profile or text file from lines (Windows-1252, CR LF), creating its folder; the
    // path is relative to root() unless absolute.
    bool scriviFile(const QString& percorso, const QStringList& righe);

    // Stores host records given as JSON lines ({"type": "RecAngart", "CodArt": "VINO001", ...}; fields
    // not named are blank or 0), all or none. False, with the line and the reason in errore, when a
    // line is refused.
    bool carica(QByteArrayView righeJson, QString* errore = nullptr);

    // The PDF printer as the chosen output device, so that a print lands in a text file as it would be
    // printed: lunghezza lines a page, the margins and the compressed type only where given.
    struct StampantePdf {
        int lunghezza = 66;
        std::optional<int> alto;
        std::optional<int> basso;
        bool compresso = true;
    };
    void stampantePdf(const StampantePdf& stampante) const;

private:
    QTemporaryDir dir_;
    QString codice_;
    QString errore_;
    QByteArray windirPrima_;
    bool windirImpostata_ = false;
    QString cartellaWindowsPrima_;
};

}  // namespace cellarix::testing
