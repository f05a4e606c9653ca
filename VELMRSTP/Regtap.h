#pragma once
// The tax-stamp register's run: the options, the stamp table, the movement scan of both passes, the
// per-stamp summary, the control print of the stamps in stock and the adjusting movements of a
// definitive print. Stamps are pseudo-articles of goods group "TV", subgroup "CIA" (purchase stamps,
// own production) or "CIV" (sale stamps, trade); an ordinary article names the stamp it carries.
#include "platform/ui/Avanzamento.h"
#include "registers/Campi.h"
#include "registers/Capienza.h"
#include "registers/Causali.h"
#include "registers/Consultazioni.h"
#include "registers/Immagini.h"
#include "registers/ListaOrdinata.h"
#include "registers/Movimento.h"
#include "registers/Pagina.h"
#include "regparams/CantinaIni.h"
#include "shared/records/Record.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <functional>

namespace cellarix::velmrstp {

inline constexpr int kMaxContrassegni = 100;

struct OpzioniRegtap {
    QString FlSA = QStringLiteral("SI");   // "SI": a definitive print updates the article cards
    QString DepLav;                        // working deposit
    QString RiStampa = QStringLiteral("NO");  // "SI": reprint, always a test print
    QString illeggibile;  // the options file is there and could not be read: what names it; no print
};

// The three options of "CANTINA.INI"; defaults when the file is missing or cannot be read.
OpzioniRegtap LeggiFileIni(const QString& file = PercorsoCantinaIni());

// The register's cell: tipo 0 left, 1 right, 2 a whole number right-aligned whose trailing decimal
// comma (decimali 0) becomes a blank, 3 a date AAAAMMGG, 4 a date GGMMAAAA (width 8 gives the
// four-digit year). valore is trimmed in place. A number too wide for its cell fills it with "*".
QString FormattaColonna(QString& valore, int16_t tipo, int16_t larghezza, int16_t decimali);

// What the print run reads of the main form.
struct Selezioni {
    int Tstampa = 0;  // 0 "Prova", 1 "Definitiva", 2 "Verifica"
    bool Solo_Riepilogo = false;
    QString TData;
    QString TdataF;
    QString DepositoScelto;  // the chosen entry of ComboDepositi
};

struct AzioniForm {
    ui::Avanzamento pannello;
    std::function<void()> fuocoTData;
};

class Regtap {
public:
    Regtap();

    qintptr handle = 0;
    QString titolo;
    int16_t NConIva = kMaxContrassegni;
    int16_t PosInd = 7;
    int16_t PosDep = 23;
    OpzioniRegtap opzioni;

    QString DepositoCorrente;
    QString ProgrDep;
    int32_t DataIniziale = 0;
    int32_t DataFinale = 0;

    // The stamp table: 13-character code, kind "A"/"V", a blank, the 2-character VAT code.
    int16_t PConIva = 0;
    QStringList ConIva;
    // Counts of stamps, added in 64 bits; a total past them is held at its end, which no column holds.
    std::array<int64_t, kMaxContrassegni> QtaCarico{}, QtaScarico{}, QtaCaricoContr{}, QtaScaricoContr{},
        QtaCaricoSucc{}, QtaScaricoSucc{};

    int32_t PMovMag = 0;
    int32_t MovMagPre = 0;
    QString UltimaData;
    QString DesCau;
    QString TpCaus;
    bool erroreLettura = false;  // the first pass met a read error
    bool scritturaFallita = false;  // a definitive print could not write all it must: nothing is stored
    bool interrotta = false;     // the user stopped the run
    // What the lines and the summary could not hold.
    registri::Capienza capienza;

    registri::PaginaRegistro pagina;
    registri::ListaOrdinata OrdMovMag;
    // A test print, and a definitive one holding the store, keeps each collected movement as its
    // first pass read it, beside its line, and prints from those while the store stays as it was.
    bool tieniImmagini = false;
    registri::ImmaginiTenute immagini;
    // The run's look-ups; unitaAperta: the run is a definitive print whose unit holds the store.
    registri::Consultazioni consultazioni;
    bool unitaAperta = false;

    void AzzeraDatiStampa();
    void InitCatForTap();
    // The entry and its position (" 7") after it; "" when codiva is no stamp of the table.
    QString CercaContIva(const QString& codiva) const;

    // Control print: the stamps the stamped articles in stock carry. False when the user stopped.
    bool CalcolaEsistenzaArticoli();
    void EsaminaMovMag(const Selezioni& s, const AzioniForm& form);
    void StampaTotaliTappi(const Selezioni& s);
    void ChiudiPagina() { pagina.ChiusuraPagina(); }

    // The print run of the OK button (dstampa: 0 printer, 1 preview, 2 file). True when the device
    // was opened and the run went to its end.
    bool EseguiStampa(const Selezioni& s, int dstampa, const AzioniForm& form);

private:
    // An article as the scan asks about it, worked out when it is first read in a run.
    struct Articolo {
        bool esiste = false;
        QString codArt;
        bool tv = false;             // goods group "TV"
        int8_t sottogruppo = 0;      // 1 "CIA", 2 "CIV", 0 another
        bool senzaContrassegno = false;  // an ordinary article naming no stamp
        bool trovato = false;        // its stamp is in the table
        bool acquisto = false;       // of kind "A"
        int posizione = -1;          // 0-based in the table
        QByteArray colonnaIva;       // the stamp's VAT code as its column
        registri::Confezioni confezioni;  // from its free fields
        // The stamps a quantity of it stands for, and the same as a whole number of the register
        // (0 beyond them).
        double pezzi(double quantita) const;
        // The stamps a quantity stands for: its pieces rounded to a whole number, halves to even.
        double contrassegni(double quantita) const;
    };
    // The article of that code (a CodArt field's bytes); nullptr when there is none.
    const Articolo* articolo(QByteArrayView codice);
    // Once per movement: what was worked out of the look-ups goes when they are dropped.
    void verificaLetti();
    // The columns of a line, as the bytes written. The code and name columns of a counterpart
    // (cliFor below 1: none).
    const QByteArray& controparte(int32_t cliFor);
    // The causal's description column (DesCau as set for the movement; kept when the causal was read).
    const QByteArray& colonnaCausale(QByteArrayView causale, bool storno, bool letta);
    const QByteArray& colonnaQuantita(int32_t q);
    // Brings the card of a printed movement up to date; false when it is not (none is written).
    bool aggiornaScheda(const rec::Record& mov);
    // A definitive print updates the movement's card as it prints, and keeps its mark for
    // scriviMarche (by the number of its kept image, when it has one).
    void marca(const rec::Record& mov, qsizetype immagine);
    // Writes the kept marks in the store's order (mov is where each movement is read).
    void scriviMarche(rec::Record& mov);
    void registra(const QString& causale, int64_t quantita, const rec::Record& contrassegno);
    void testataRegistro(const Selezioni& s);

    quint64 generazione_ = 0;
    quint64 generazioneScansione_ = 0;  // of the look-ups when the scan began
    registri::MappaByte<Articolo> articoli_;
    registri::TestiPerValore<int32_t, QByteArray> controparti_;
    registri::MappaByte<QByteArray> colonneCausali_;
    QByteArray colonnaCausale_;
    registri::TestiPerValore<int32_t, QByteArray> quantita_;
    RigaByte riga_;  // the line being written, kept for its room
    QByteArray depositoByte_;  // DepositoCorrente as stored
    registri::MarcheInAttesa marche_;
};

// Index (0-based) of a stamp from a CercaContIva result (its position from character 18).
int PosizioneContrassegno(const QString& risultato);

}  // namespace cellarix::velmrstp
