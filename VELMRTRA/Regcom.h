#pragma once
// The trade register's run: the state its main form shares with the print run, the movement scan of
// both passes with the grouping of a causal's movements, and the register and intra-community lines.
#include "VELMRTRA/Opzioni.h"
#include "platform/ui/Avanzamento.h"
#include "registers/Campi.h"
#include "registers/Capienza.h"
#include "registers/Causali.h"
#include "registers/Consultazioni.h"
#include "registers/Immagini.h"
#include "registers/ListaOrdinata.h"
#include "registers/Movimento.h"
#include "registers/Pagina.h"
#include "registers/Tabelle.h"
#include "shared/records/Record.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace cellarix::velmrtra {

inline constexpr int kColonneDeposito = 100;

// What the print run reads of the main form.
struct Selezioni {
    int Tstampa = 0;  // 0 "Prova", 1 "Definitiva", 2 "Verifica"
    bool TuttiIDepositi = false;
    bool Solo_Intra = false;
    bool St_Des_Art = false;
    bool St_Riga_2 = false;
    bool Solo_Riepilogo = false;
    QString TData;          // the date fields' texts
    QString TDataF;
    QString DepositoScelto; // the chosen entry of ComboDepositi
    QStringList Depositi;   // the entries of ComboDepositi
};

// The form's side of a run: the status panel and the focus after a refused period.
struct AzioniForm {
    ui::Avanzamento pannello;
    std::function<void()> fuocoTData;
};

class Regcom {
public:
    Regcom();

    // Set at start-up.
    qintptr handle = 0;
    QString titolo;                            // the form's caption
    QString SottogruppoCat = QStringLiteral("CAT");
    int16_t PosInd = 7;
    int16_t PosDep = 3;
    int16_t NCatVin = 900;
    int16_t NFormati = 200;

    OpzioniRegcom opzioni;
    int16_t OKSflegga = 0;

    // The chosen deposit and period.
    QString CodDepSel;
    QString ProgrDep;
    int32_t DataIniziale = 0;
    int32_t DataFinale = 0;
    int16_t NDepositi = 0;

    // Counters and totals of a run.
    int32_t PMovMag = 0;
    int32_t MovMagPre = 0;
    QString UltimaData;
    QString UscitaDaStampa;
    int16_t OkRaggruppato = 0;
    QString DesCau;
    QString TpCaus;
    int IndDeposito = 0;
    // Litres per category (1-based position) and deposit column.
    std::vector<std::array<double, kColonneDeposito>> LitriCarico;
    std::vector<std::array<double, kColonneDeposito>> LitriScarico;

    registri::TabelleRegistro tabelle;
    registri::PaginaRegistro pagina;
    // The run is a definitive print whose unit holds the store.
    bool unitaAperta = false;
    registri::ListaOrdinata OrdMovMag;
    // A test print, and a definitive one holding the store, keeps the images of the movements it
    // selects and prints from them while the store proves itself unchanged since the scan began,
    // instead of reading each again by key.
    bool tieniImmagini = false;
    registri::ImmaginiTenute immagini;

    // The reset of the run state after start-up and after every run (the form does its own part).
    void ReimpostaStampa();

    // Loads the category and format tables (the intra-community rates when intra).
    void InitCatForTap(bool intra);

    // The movement scan: pass 1 selects, pass 2 prints the register lines of the period.
    void EsaminaMovMag(const Selezioni& s, const AzioniForm& form);

    // The print run of the OK button. dstampa: 0 printer, 1 preview, 2 file.
    // True when the run opened the device and went to its end (the form then resets itself).
    bool EseguiStampa(const Selezioni& s, int dstampa, const AzioniForm& form);

    // The summary per category and deposit, or the stock control for "Verifica"; in a definitive
    // print it also posts the "261"/"262" category movements.
    void StampaTotaliCategorie(const Selezioni& s);
    // The stock of each category's articles in litres, into LitriCarico, before a verification scan.
    void CaricaEsistenzaArticoli(const Selezioni& s);

    // Set when a definitive print could not write what it must (a mark, a posting, its read-back):
    // the deposit progressives are then not stored.
    bool DefinitivaIncompleta = false;
    // What the lines, the summary and the category movements could not hold.
    registri::Capienza capienza;
    // Rewrites and deletions a maintenance run could not do.
    int32_t ManutenzioniFallite = 0;

private:
    struct Gruppo;
    // An article as the scan asks about it, worked out when it is first read in a run.
    struct Articolo {
        QByteArray image;  // empty: no such article
        QString codArt;
        bool tv = false;         // goods group "TV"
        bool categoria = false;  // subgroup of the register's categories
        QByteArray codCategoria;
        bool conCategoria = false;  // a category code is given
        QString catVino;            // CercaCatVino of the category code
        QByteArray colDescrizione;  // the description column made of it
        int16_t posCategoria = 0;
        float capacita = 0;
        int16_t posFormato = 0;
        QString codVuoto;
        int8_t altraCategoria = -1;  // its category is of another subgroup: 1, 0, or -1 not yet asked
    };
    // Brings the card of a movement the definitive print prints up to date and keeps its mark for
    // ScriviMarche (by the number of its kept image, when it has one). False stops the scan.
    bool MarcaDefinitiva(const rec::Record& mov, qsizetype immagine = -1);
    // Writes the marks MarcaDefinitiva kept, in the store's order (mov is where each movement is
    // read); false when one could not be written.
    bool ScriviMarche(rec::Record& mov);
    // The messages after a maintenance run.
    void EsitoManutenzione(int dstampa);
    // The maintenance operations on one selected movement.
    void Manutenzione(const rec::Record& mov, const AzioniForm& form);
    bool PostaMovimentoCategoria(QByteArray& riga, const QString& deposito, const QString& categoria,
                                 const QString& causale, double litri, const rec::Record& angart);

    void costruisciTestata(const Selezioni& s);
    // Reads the article into articolo_; false when there is none.
    bool EsisteArticolo(const QString& codice);
    // The article of that code (a CodArt field's bytes); nullptr when there is none.
    Articolo* articolo(QByteArrayView codice);
    bool altraCategoria(Articolo& a);
    bool stampaRiga(const Selezioni& s, rec::Record& mov, int nGruppo);
    void aggiungiLitri(std::vector<std::array<double, kColonneDeposito>>& t, int categoria, double litri);
    void impostaIndDeposito(const Selezioni& s, QByteArrayView deposito);
    bool formatoNoto(int16_t posizione, float capacita, const QString& codArt);

    registri::Controparte controparte(int32_t codice, QByteArrayView tipo);
    // A causal as a run has read it, with its description's column.
    struct CausaleLetta {
        registri::Causale causale;
        QByteArray colonna;
    };
    // The causal of a movement, each once a run while what was read holds; what it gives lasts
    // until the next call.
    const CausaleLetta& causale(QByteArrayView codice, bool storno);
    // The same when it is told without a question; none when causale() would ask.
    const CausaleLetta* causaleSenzaDomanda(QByteArrayView codice, bool storno);
    static CausaleLetta letta(registri::Causale c);
    // The column of a counterpart's name, each worked out once.
    const QByteArray& colonnaNome(int32_t codice, QByteArrayView tipo, QStringView nome);

    rec::Record articolo_;
    registri::MarcheInAttesa marche_;
    rec::Record schedaVuota_;  // a card's record before its key is set: copied per marked movement
    QByteArray ultimoDeposito_;
    // What a run reads again and again: each article, causal and counterpart once, and what is
    // worked out of the articles and counterparts while what was read holds.
    registri::Consultazioni consultazioni_;
    quint64 generazione_ = 0;
    quint64 generazioneScansione_ = 0;  // of the look-ups when the scan began
    // Once per movement, while no article or counterpart of the maps is in hand.
    void verificaLetti();
    registri::MappaByte<Articolo> articoli_;
    QHash<qint64, registri::Controparte> controparti_;
    registri::MappaByte<CausaleLetta> causali_;
    CausaleLetta causaleNonTenuta_;  // a missing or faulty causal, read again each time
    // The last article and a few causals looked up, found again without a search of the maps;
    // forgotten with what the maps hold.
    struct CausaleVista {
        std::uint64_t parola = 0;  // the key's bytes
        std::size_t lunghezza = 0;
        CausaleLetta* causale = nullptr;
    };
    std::array<CausaleVista, 16> causaliViste_{};
    CausaleVista& causaleVista(std::string_view k, const char (&chiave)[8]);
    CausaleLetta* causaleTenuta(std::string_view k, CausaleVista& vista);
    Articolo* articoloVisto_ = nullptr;
    qsizetype articoloVistoN_ = 0;
    char articoloVistoCodice_[16];
    void dimenticaVisti();
    registri::TestiPerValore<qint64, QByteArray> colonneNome_;
    // Litres come of few capacities and quantities: each product's rounding once.
    double litri(double prodotto);
    QHash<quint64, double> litri_;
    // The lines being written, as the bytes they are printed as, kept for their room.
    RigaByte riga_;
    RigaByte sotto_;
};

// The 132-character line with "0000" at columns 125 to 128 that heads every page.
QString TitoloRegistro(const QString& azienda, bool intra);

}  // namespace cellarix::velmrtra
