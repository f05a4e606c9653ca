#pragma once
// The export runs: invoices (layouts 00, 03, 05, 06), delivery notes (01, 02, 04), commissions (06),
// each document's rows through the writer of the dealer's layout.
//
// What a run writes and what it marks agree: the export files are built beside their final place,
// made whole before the marks' store transaction and put in place after it, through the run's
// journal (Consegna.h). A document goes to the files only when it was written whole; one that
// fails is named in the closing summary and stays unmarked.
#include "VELMEXPO/Consegna.h"
#include "VELMEXPO/Parametri.h"
#include "shared/records/Record.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace cellarix::velmexpo {

class LettoreRighe;

// The main window's selections of a run.
struct Selezioni {
    QString Nome_File;  // the file, or the folder ("...\") of layouts 02, 06, 07
    QString CodDepSel;
    int32_t DataIniziale = 0;
    int32_t DataFinale = 0;
    QString Da_Num_Doc = QStringLiteral("000001");
    QString A_Num_Doc = QStringLiteral("999999");
    QString Alfa_Doc;
    QString Reg_Iva = QStringLiteral("01");
    std::array<bool, 5> Tipo_Fatt{};
    bool RiEsporta = false;
    bool Contrassegna = true;
    bool NoStampa = true;
    // Whether the run appends to what the first and second file hold (else it replaces them).
    bool accodaPrimo = true;
    bool accodaSecondo = true;
};

// A number a layout would write that is no number (an infinity, a NaN): the run writes and marks
// nothing, and its box names the document and the field.
struct NumeroNonValido {
    QString documento;
    QString campo;
};

// How a run ended, for the window: done (with its summary shown), or stopped on a bad path (the
// focus goes back to the file name), or stopped by the user or an error (already reported).
enum class EsitoRun { Fatto, PercorsoErrato, Interrotto };

// A file name typed or stored: a name, not a folder, no control characters, in a folder that exists.
// Throws the path error (76) otherwise.
QString ControllaNomeFile(const QString& nomeWindows);

class Esportazione {
public:
    // elenco receives each listing line (only when "No Stampa" is not chosen).
    Esportazione(qintptr h, const Concessionario& p, const Selezioni& s, QString FileParametri,
                 std::function<void(QString&)> elenco);
    ~Esportazione();

    int16_t TipoExp = 0;
    int32_t ProgressivoRiga = 0;
    int16_t ColonnaCodifica = 1;
    int32_t TotaleBolle = 0;
    int32_t TotaleRigheBolle = 0;

    EsitoRun Ricerca_Fatture(const QString& N_file_t, const QString& N_file_r);
    EsitoRun Ricerca_Bolle();
    EsitoRun Ricerca_Provvigioni(const QString& Nm_fl);
    // Layout 07: the consortium's file of delivery notes turned into the host's import files.
    EsitoRun Genera_File_Consorzio(const QString& Nm_file_T, const QString& Nm_file_R);

    // Readers of one record by key into the run's buffers.
    QString Zona_Cli(const QString& codclfoc);
    bool Leggi_Cliente(const QString& codclfoc);
    QString LeggiAnagrafica(const QString& codclfoc);
    void LeggiPagamento(const QString& CodPag);
    void ControllaArticolo(const QString& codice);
    bool LeggiArticolo(const QString& codice);
    void LeggiRecTIva(const QString& codice);
    QString LeggiSediClFo(const QString& codclfoc, const QString& IndSede, const QString& codsede);

private:
    enum class Esame { Scritto, Fallito, Fermato };
    struct Doc;

    // The point of sale of the invoice in RecTFattu, -1 when the selections leave it out.
    int32_t sceltaFattura(bool& marcato);
    // The start of key 2 that the rows of the current document share.
    QByteArray prefissoRighe() const;
    Esame EsaminaMovMag(int32_t& PosCli);
    bool scriviRiga(int32_t& PosCli);
    QString Riga00(int32_t PosCli);
    // Riga00's line added as its bytes, for the line of plain ASCII texts: false (nothing added)
    // for another, which Riga00 writes.
    bool Riga00Byte(int32_t PosCli);
    void Riga03(int32_t PosCli);
    void Righe0104(int32_t& PosCli);
    bool Riga02(int32_t& PosCli);
    void Righe05(int32_t PosCli);
    void Riga_Tirvalle_Fatture();
    QString Riga_Tirvalle_Provvi();
    void Da_Totali_Fattura();
    bool Ricerca_Bolla(const QString& Alfa_bolla, const QString& Num_Bolla);
    double Leggi_Listino(QString& ListinoScelto);
    QString Riga_Di_Testa(const QString& Linea, int Nr);
    QString Riga_Di_Corpo(const QString& Linea, const QString& cod_art, int Nr);
    void aggiungi(const QString& riga, bool elencata = true);
    void aggiungiR(const QString& riga);
    QString numeroDoc() const;
    // The value of a number field (its i-th element, from 1, of an array) that a layout writes.
    template <class Campo>
    double numero(const rec::Record& r, Campo c, [[maybe_unused]] int i = 0) const
    {
        double v;
        if constexpr (Campo::count > 1)
            v = r.get(c, i);
        else
            v = r.get(c);
        if (!std::isfinite(v)) [[unlikely]]
            nonNumero(*Campo::owner, Campo::offset);
        return v;
    }
    [[noreturn]] void nonNumero(const rec::RecordType& tipo, int offset) const;
    // The first position of a point of sale's host code in the dealer's list; -1 when none.
    int32_t puntoVendita(const QString& codice);
    // The records it marked go into marcati, for the run's record in the store.
    QStringList marca(std::vector<DocumentoMarcato>& marcati);
    EsitoRun fine(const QString& nomeLoop, std::exception_ptr errore);
    QString riepilogo(int32_t esportati, int32_t riesportati, bool provvigioni) const;
    // A message with the run's title and OK.
    static void informa(const QString& testo);

    qintptr h_;
    const Concessionario& p_;
    Selezioni s_;
    QString FileParametri_;
    std::function<void(QString&)> elenco_;
    bool fattura_ = true;
    double daNum_ = 0, aNum_ = 0;  // the selected numbers' range
    bool serieScelta_ = false;      // a series is selected
    double unicoCli_ = 0;           // the dealer's single customer, 0 for its points of sale
    QByteArray depositoFatture_;    // the invoices' rows' originating store
    QByteArray depositoScelto_;     // the selected deposit's bytes, and whether they are plain ASCII
    bool depositoAscii_ = false;

    rec::Record RecTFattu;
    rec::Record RecTBolle;
    rec::Record RecMovmag;
    rec::Record RecAngart;
    rec::Record RecClifor;
    rec::Record RecAnagra;
    rec::Record RecSede;
    rec::Record RecCodIva;
    rec::Record RecTPagame;
    rec::Record RecProvvT;
    rec::Record RecProvvG;
    rec::Record rigaLetta_;  // the buffer the rows read ahead pass through

    // Working state of one document.
    int16_t PMovMag = 0;
    int16_t RigheDoc = 0;
    QString RigaExport;
    QString RifNum, RifAlfa, RifData;
    int32_t UltPosCli = 0;
    QString UltRifNum;
    bool bollaLetta_ = false;
    // The document's lines of the first file as the file holds them, and how many; of the second
    // file, and of the listing.
    QByteArray righeF_;
    qsizetype nRigheF_ = 0;
    QStringList righeR_, elencoDoc_;
    // Article codes that layout 00 cut to their last 6 characters: the document's (with the row),
    // and the run's, in code order, each with what was written.
    struct Tagliato {
        int16_t riga;
        QString codice;
        QString esportato;
    };
    std::vector<Tagliato> tagliatiDoc_;
    QMap<QString, QString> tagliati_;

    // The rows of the documents the run announced, read ahead.
    std::unique_ptr<LettoreRighe> lettore_;

    std::unique_ptr<Giornale> giornale_;  // outlives the files it names
    std::unique_ptr<FileExport> f_, r_;
    std::optional<QHash<QString, int32_t>> indicePunti_;
    QStringList falliti_, nonMarcati_;
    // The records to mark at the close of the run, as they were read, with their names for the summary
    // (none for an invoice: its key names it).
    // What marks a record once the run is confirmed: it is read again by key 1, which lies in the
    // first bytes of its image; only those are kept, not the whole image (nor the read-ahead batch
    // an image read in a scan shares).
    struct Marca {
        static constexpr qsizetype Chiave = 32;
        Marca(int16_t f, const QByteArray& immagine, QString n)
            : file(f), chiave(immagine.constData(), std::min(immagine.size(), Chiave)), lunghezza(immagine.size()),
              nome(std::move(n))
        {
        }
        int16_t file;
        QByteArray chiave;
        qsizetype lunghezza;
        QString nome;
    };
    std::vector<Marca> marche_;
    // An invoice's name in the summary, from its image or the start of it a mark keeps (an invoice's
    // mark is named so, from its key, only when the summary needs it).
    static QString nomeFattura(QByteArrayView immagine);
    static QString nomeMarca(const Marca& m);
};

}  // namespace cellarix::velmexpo
