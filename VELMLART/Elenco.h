#pragma once
// The article listing: headings and columns, the scan of the article master with its filter and
// stock figures, the page control and the totals.
#include "VELMLART/Filtro.h"
#include "VELMLART/Stato.h"
#include "shared/output/RigaByte.h"
#include "shared/records/Record.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace cellarix {
class DispositivoUscita;
}

namespace cellarix::velmlart {

// Where the listing goes: the output device, or a capture in tests.
class Uscita {
public:
    enum Opzione { Stampante = 0, Video = 1, File = 2 };
    virtual ~Uscita() = default;
    // The dstampa option that is on.
    virtual int opzione() const = 0;
    virtual void output_riga(QString& riga) = 0;
    // A line given as Windows-1252 bytes; by default as its text.
    virtual void output_byte(QByteArrayView riga);
    // Starts a new printer page.
    virtual void nuovaPagina() = 0;
    virtual int16_t LunghezzaPagina() const = 0;
    virtual int16_t MargineAlto() const = 0;
    virtual int16_t MargineBasso() const = 0;
};

class UscitaDispositivo final : public Uscita {
public:
    explicit UscitaDispositivo(DispositivoUscita& dispositivo) : d_(dispositivo) {}
    int opzione() const override;
    void output_riga(QString& riga) override;
    void output_byte(QByteArrayView riga) override;
    void nuovaPagina() override;
    int16_t LunghezzaPagina() const override;
    int16_t MargineAlto() const override;
    int16_t MargineBasso() const override;

private:
    DispositivoUscita& d_;
};

struct PrezzoListino {
    double prezzo = 0;
    float sconto1 = 0;
    float sconto2 = 0;
};

// The price of an article in a price list for a deposit; zeros when it has none.
PrezzoListino LeggiListino(qintptr h, const QString& deposito, const QString& codArt, const QString& listino);
// The 20-character description of a price list as stored; "" when the list does not exist.
QString LeggiAnagrafeListini(qintptr h, const QString& listino);
// The labels of the six free accounting columns (TABCOM "DP " 502 labels 7-8, 503 labels 1-4, trimmed).
// A missing record leaves the labels it would have set as they were.
void LeggiDescPar(qintptr h, std::array<QString, 6>& etichette);

// The listing of one run.
class Elenco {
public:
    Elenco(Stato& stato, const Selezioni& selezioni, Uscita& uscita);
    ~Elenco();

    // Heading lines and column widths for the chosen columns; LarghezzaNumerici is the width of the
    // numeric columns (14, or 10 once the run has narrowed them).
    void PreparaIntestazione(int16_t& LarghezzaNumerici);
    // Reads the whole article master and writes a line for each article that qualifies, with page
    // headings and, on the printer and the preview, the totals. In an operation run each article the
    // operation changes is rewritten instead (NumElaborati counts the rewrites that succeeded). False
    // when a read error stopped the scan (the listing is then incomplete, says so on its last line,
    // and has no totals), or the user stopped it after a rewrite that failed.
    bool EsaminaArticoli(int16_t& LarghezzaNumerici);

    // Writes a page's head (top margin, lines 1 to 8) and works out the lines left on it.
    void NuovaPagina(std::array<QString, 11>& righe);

    // Heading lines 1 to 10 (element 0 unused).
    std::array<QString, 11> Intestazioni;
    std::array<int16_t, kCampiArticolo> LarghezzeArticolo{};
    std::array<int16_t, kCampiAltriDati> LarghezzeAltriDati{};
    int PosDescrizione = 0;
    int32_t NumPagina = 0;
    int16_t IntestazioneScritta = 0;
    int32_t RigheResidue = 0;
    std::array<double, 41> TotaliColonne{};

    // The company's name for the title line (40 characters; padded when shorter).
    std::function<QString()> azienda;
    // The maintenance operation applied by the filter, when the run has one.
    Operazione operazione;
    // Stock figures rebuilt from the movements of the period (Esistenza, ProgressiviMov 1-17),
    // used when DaMovimenti is not 0; without it the figures are 0.
    std::function<void(const rec::Record& articolo, double& esistenza, std::array<double, 18>& progressivi)>
        ricostruzione;
    // Reads of the article master by key 1: the first record (primo true) or the one after the buffer's.
    // The record manager's by default.
    std::function<int16_t(QByteArray& record, bool primo)> letturaArticoli;

private:
    struct Pezzo {
        QString riga1;
        QString riga2;
        int larghezza;
    };
    class Accanto;

    QList<Pezzo> pezziArticolo(int i, int W) const;
    QList<Pezzo> pezziAltriDati(int i, int W) const;
    void accodaArticolo(int W);
    void accodaAltriDati(int W);
    PrezzoListino prezzoListino(int k);
    QString lineaTotali(int W) const;
    int16_t dec() const;
    int16_t decQta() const;
    bool suFile() const { return uscita_.opzione() == Uscita::File; }

    void elaboraArticolo(int16_t W);
    bool riscriviArticolo();
    void leggiDatiContabili();
    void scriviRiga(const QString& rigaDue);
    void scrivi(const QString& riga);
    void controlloPagina();
    void scriviTotali(int16_t W);
    QList<int> listiniStampati() const;

    Stato& stato_;
    const Selezioni& sel_;
    Uscita& uscita_;

    // Buffers of the current article.
    rec::Record articolo_;
    rec::Record conart_;
    double Esistenza = 0;
    double Disponibilita = 0;
    double Fattore = 1;
    std::array<double, 18> ProgressiviMov{};
    QString RigaDue;
    // The user stopped an operation run after a rewrite failed.
    bool interrotto_ = false;

    // A piece of the article's part of a line: a text field shown as it stands (its place in the
    // image), or a column made from the fields (colonna).
    struct PezzoArticolo {
        int16_t colonna = -1;
        int16_t offset = 0;
        int16_t campo = 0;
        int16_t larghezza = 0;
        bool corto = false;  // copied 64 bytes at a time
        CampoCorto campoCorto;
    };
    static PezzoArticolo pezzoDi(int colonna);

    // Worked out once a run: the columns of each line, the price lists printed, the decimals.
    QList<PezzoArticolo> pianoArticolo_;
    QList<int> colonneAltriDati_;
    QList<int> listini_;
    int16_t dec_ = 0;
    int16_t decQta_ = 0;
    // The line being made, and the separator as its bytes.
    RigaByte riga_;
    QByteArray sep_;
    // The stock cards and the prices, read beside the articles; the current article's prices.
    static constexpr int kChiaveConart = 22;           // deposit, article, "000000"
    static constexpr int kChiaveArticoloListino = 16;  // deposit, article
    std::unique_ptr<Accanto> contabili_;
    std::unique_ptr<Accanto> prezzi_;
    QByteArray articoloPrezzi_;
    QByteArray codArtPrezzi_;
    // The current article's price in each list of CodiciListino.
    std::array<PrezzoListino, 4> prezziK_{};
    // The keys of the look-ups, their fixed parts made once; the lists' codes as stored.
    std::optional<rec::Record> chiavePrezzi_;
    QString depositoPrezzi_;
    std::array<QByteArray, 4> codiciListino_;
    std::optional<rec::Record> chiaveConart_;
    QString depositoConart_;
    bool prezziLetti_ = false;
};

}  // namespace cellarix::velmlart
