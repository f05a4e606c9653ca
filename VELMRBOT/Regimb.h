#pragma once
// The bottling register's run: the state its main form shares with the print run, the bottle
// formats, the two-pass movement scan with its register entries and definitive marks, the
// per-format summary with its postings, and the page layout.
#include "VELMRBOT/Opzioni.h"
#include "platform/ui/Avanzamento.h"
#include "registers/Campi.h"
#include "registers/Capienza.h"
#include "registers/Causali.h"
#include "registers/Consultazioni.h"
#include "registers/Immagini.h"
#include "registers/ListaOrdinata.h"
#include "registers/Movimento.h"
#include "registers/Pagina.h"
#include "registers/Scansione.h"
#include "registers/Tabelle.h"
#include "shared/records/Record.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>

namespace cellarix::velmrbot {

// What the print run reads of the main form.
struct Selezioni {
    int tstampa = 0;  // 0 "Prova", 1 "Definitiva"
    bool Formato_A4 = false;
    bool Stampa_Riga3 = false;
    bool Solo_Riepilogo = false;
    QString TData;           // the date fields' texts
    QString TDataF;
    QString DepositoScelto;  // the chosen entry of ComboDepositi

    bool definitiva() const { return tstampa == 1; }
};

// The form's side of a run: the status panel and the focus after a refused period.
struct AzioniForm {
    ui::Avanzamento pannello;
    std::function<void()> fuocoTData;
};

class Regimb {
public:
    Regimb();

    // Set at start-up.
    qintptr handle = 0;
    QString titolo;  // the form's caption
    int16_t PosInd = 6;
    int16_t PosDep = 13;
    int16_t NFormati = 200;

    OpzioniRegimb opzioni;

    // The chosen deposit and period.
    QString DepositoCorrente;
    QString ProgrDep;
    int32_t DataIniziale = 0;
    int32_t DataFinale = 0;

    // State of a run.
    int32_t PMovMag = 0;
    int32_t MovMagPre = 0;
    QString UltimaData;
    QString DesCau;
    QString TpCaus;
    int16_t OkArtVendita = 0;
    int16_t OkVinoSfuso = 0;
    // A read of the movement file failed during the selection pass.
    bool ErroreLettura = false;
    // A definitive print could not write all it must: nothing of it is stored.
    bool ScritturaFallita = false;
    // What the lines and the summary could not hold.
    registri::Capienza capienza;

    registri::TabelleRegistro tabelle;
    // The run's look-ups; unitaAperta: the run is a definitive print whose unit holds the store.
    registri::Consultazioni consultazioni;
    bool unitaAperta = false;
    QString TitoliFormati;                 // the format column titles (heading element 0)
    // 1-based, per format number; a total past 64 bits is held at its end of the range, told once.
    QList<int64_t> BottiglieFormato;
    registri::PaginaRegistro pagina;       // heading elements 1 to 10
    registri::ListaOrdinata OrdMovMag;
    // A test print, and a definitive one holding the store, keeps each collected movement as its
    // first pass read it, beside its line, and prints from those while the store stays as it was.
    bool tieniImmagini = false;
    registri::ImmaginiTenute immagini;

    int16_t PFormati() const { return tabelle.PFormati(); }
    // The formats with a column: the 100-litre one has none.
    int16_t ColonneFormato() const { return int16_t(PFormati() - (tabelle.EsisteF100 ? 1 : 0)); }

    // The reset after start-up and after every run.
    void AzzeraDatiStampa();

    // Loads the bottle formats and their column titles.
    void InitCatForTap();
    // The format number of a capacity; 0 when none (a bulk-wine movement then turns OkVinoSfuso to 2,
    // any other non-zero capacity is reported for codArt, or only said in chiederebbe when given).
    int16_t CercaFormato(float CodForm, const QString& codArt, bool* chiederebbe = nullptr);

    // Heading elements 1 to 10 of a block of the register.
    void Prepara_Intestazione(const Selezioni& s, bool StA4, int Ciclo);
    void ChiudiPagina();

    // The movement scan: the selection pass, then one or two printed blocks.
    void EsaminaMovMag(const Selezioni& s, const AzioniForm& form);
    // The per-format summary and, in a definitive print, one posting per format.
    void StampaTotaliFormati(const Selezioni& s);

    // The print run of the OK button. dstampa: 0 printer, 1 preview, 2 file. True when the run opened
    // the device and went to its end (the form then resets itself).
    bool EseguiStampa(const Selezioni& s, int dstampa, const AzioniForm& form);

private:
    struct Blocco {
        int primo = 1;   // first and last format column
        int ultimo = 0;
    };
    // An article as the scan asks about it, worked out when it is first read in a run.
    struct Articolo {
        QByteArray image;
        QString codArt;
        bool tv = false;       // goods group "TV"
        bool formato = false;  // subgroup "FRM"
        bool sfuso = false;    // sold as "SFUSO"
        float capacita = 0;
        QString liber7, liber8;
        int16_t liber14 = 0;
        registri::Confezioni confezioni;  // from liber7, liber8 and liber14
        bool perConfezione = false;  // its format is the pieces of its package
        QString riga3;               // the third line's description column
        static Articolo di(const rec::Record& r, const QString& codice);
    };
    // The article of that code (a CodArt field's bytes), also into articolo_; nullptr when there
    // is none (articolo_ then keeps the other fields of the one before, as a read leaves them).
    const Articolo* articolo(QByteArrayView codice);
    // Once per movement: what was worked out of the look-ups goes when they are dropped.
    void verificaLetti();
    std::optional<double> vinoSfuso(const Articolo& art, const rec::Record& mov, int16_t tipoCausale) const;
    double bottigliaScritta(const rec::Record& mov) const;
    float capacitaSfuso(const rec::Record& mov, double scritta) const;
    // A bulk wine's bottle becomes the capacity of the article in hand.
    void sfuso(float capacita);
    float chiaveFormato() const;
    // Step by step through the listed movements of one block; false when the scan is to stop.
    bool secondaPassata(const Selezioni& s, bool StA4, int Ciclo, const Blocco& b, bool& rinviati, bool& chiesto);
    // Prints the entry of a movement and counts its bottles; its quantity Q. causaleLetta: the
    // causal as stored when it was read (empty when not), for its column text.
    double stampaVoce(const Selezioni& s, const rec::Record& mov, int16_t formato, const Blocco& b, bool commento,
                      QByteArrayView causaleLetta, bool storno);
    // A definitive print brings the card of a printed movement (quantity Q) up to date and keeps its
    // mark for scriviMarche, by the number of its kept image when it has one.
    void marca(const rec::Record& mov, double Q, qsizetype immagine);
    // Writes the kept marks in the store's order (mov is where each movement is read); the first
    // that cannot be written ends them.
    void scriviMarche(rec::Record& mov);
    // Column texts worked out once per value.
    const QString& colonnaLitri(float litri);
    const QString& numero(double q);
    // numero(q) as a format's column of larghezza, made once for a run: most bottlings are of a
    // few quantities.
    const QByteArray& colonnaNumero(double q, int16_t larghezza);
    // The line beneath an entry that names its causal (coda: the block's end of it).
    const QByteArray& rigaCausale(const rec::Record& mov, QByteArrayView letta, bool storno, const QString& coda);
    // What follows the description column of a line beneath an entry, closed as every line is.
    const QString& codaSotto(int primo, int ultimo, int larghezza);
    // The same as bytes.
    const QByteArray& codaSottoByte(int primo, int ultimo, int larghezza);
    // The litres' column as bytes.
    const QByteArray& colonnaLitriByte(float litri);
    void scriviSotto(QStringView testo, const QString& coda);
    // The bottles of a line added to its format's total; false when a definitive print must stop.
    bool contaBottiglie(int16_t formato, double bottiglie, const rec::Record& mov);
    void posta(int l, int64_t bottiglie);

    rec::Record articolo_;
    AzioniForm form_;
    std::optional<registri::AvanzamentoScansione> pannello_;  // of form_, for the run
    registri::CampiMovimento campi_{};
    QByteArray depositoByte_;  // DepositoCorrente as stored
    registri::MarcheInAttesa marche_;
    // The article in hand (tenuto_ when it is not one of articoli_) and its capacity, which a bulk
    // wine's bottle replaces.
    const Articolo* corrente_ = nullptr;
    Articolo tenuto_;
    float capacita_ = 0;
    quint64 generazione_ = 0;
    quint64 generazioneScansione_ = 0;  // of the look-ups when the scan began
    registri::MappaByte<std::optional<Articolo>> articoli_;
    registri::MappaByte<QByteArray> righeCausali_;
    registri::TestiPerValore<quint64> numeri_;
    registri::TestiPerValore<quint64, QByteArray> colonneNumeri_;  // of the run's width
    registri::TestiPerValore<quint32> colonneLitri_;
    registri::TestiPerValore<quint64> code_;
    registri::TestiPerValore<quint32, QByteArray> colonneLitriByte_;
    registri::TestiPerValore<quint64, QByteArray> codeByte_;
    // The lines being written, kept for their room.
    RigaByte riga_;
    QString sotto_;
    QByteArray testoCausale_;
};

// The number text of a value without its leading blank.
QString Numero(double valore);

// The whole number that intero and the whole termini add up to, with every digit, for the box that
// refuses it: their floating-point sum keeps only the first 16 or so. Empty when a term is no whole
// number small enough to be added exactly.
QString sommaEsatta(std::initializer_list<double> termini, int64_t intero = 0);

}  // namespace cellarix::velmrbot
