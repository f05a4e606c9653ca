#pragma once
// The excise register's run: the state its main form shares with the print run, the movement scan
// (selection, the check of returns against their shipments, print or restore), the register lines
// with their excise amounts and the guarantee balance, and the definitive marks.
#include "VELMREXC/Parametri.h"
#include "platform/ui/Avanzamento.h"
#include "registers/Campi.h"
#include "registers/Capienza.h"
#include "registers/Consultazioni.h"
#include "registers/Immagini.h"
#include "registers/ListaOrdinata.h"
#include "registers/Movimento.h"
#include "registers/Pagina.h"
#include "registers/Tabelle.h"
#include "shared/records/Record.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace cellarix::velmrexc {

inline constexpr int16_t kPosInd = 6;  // this register's mark in the register-flag text

// What the print run reads of the main form.
struct Selezioni {
    int Tstampa = 0;  // 0 "Prova", 1 "Definitiva", 2 "Verifica"
    QString TData;
    QString TDataF;
    QString DepositoScelto;  // the chosen entry of ComboDepositi
};

// The form's side of a run.
struct AzioniForm {
    ui::Avanzamento pannello;
    std::function<void()> fuocoTData;
    std::function<void()> finisciRipristino;  // unticks the restore box
};

// Adds the 58-character check line of a movement, as the bytes of its fields: counterpart, document,
// date, article, return mark, register mark, registration date and the rest of key 1; coda after them,
// carico kept beside the line.
void AggiungiVerifica(registri::ListaOrdinata& lista, const rec::Record& mov, bool rientro, QByteArrayView coda = {},
                      QByteArrayView carico = {});
// The key-1 fields of a movement from a check line (for a reread).
void ChiaveDaVerifica(const QString& verifica, rec::Record& mov);

class Regacc {
public:
    Regacc();

    qintptr handle = 0;
    QString titolo;
    int16_t NCatVin = 900;
    int16_t NFormati = 20;

    OpzioniAccise opzioni;
    ParametriAccise parametri;
    QString percorsoParametri;
    int16_t OKSflegga = 0;
    int16_t EscludiAccisaZero = 1;
    int16_t OkLettoCausale = 0;

    QString CodDepSel;
    QString ProgrDep;
    int32_t DataIniziale = 0;
    int32_t DataFinale = 0;

    // Counters and values of a run.
    int32_t PMovMag = 0;
    int32_t MovMagPre = 0;
    int32_t NonAggiornati = 0;  // movements whose mark or deletion the record manager refused
    QString UltimaData;
    QString UscitaDaStampa;
    QString TpCaus;
    QString DesCau;
    QString Stato;
    double ProGara = 0;
    double Accisa = 0;
    // What the lines could not hold.
    registri::Capienza capienza;

    registri::TabelleRegistro tabelle;
    // The run's look-ups; unitaAperta: the run is a definitive print whose unit holds the store.
    registri::Consultazioni consultazioni;
    bool unitaAperta = false;
    registri::PaginaRegistro pagina;
    // The selected movements in the order of the check, then written over in print order.
    registri::ListaOrdinata OrdVer;
    // A test print, and a definitive one holding the store, keeps what it prints of the movements it
    // selects, beside their lines, and prints from it while the store proves itself unchanged since
    // the scan began, instead of reading each again by key.
    bool tieniImmagini = false;

    void ReimpostaStampa();
    // Reads the deposit's parameters into parametri and ProgrDep; the first wrongly set return
    // causal of the program's life is reported once. Without controllaCausale the causal is not
    // looked at (a reread after a run, which changes only the progressives).
    void LeggiParRegistro(const QString& deposito, bool controllaCausale = true);
    void InitCatForTap();
    // The excise variant of the causal check: the causal's type, 9999 when the user stopped.
    int16_t ControllaCausale(const QString& causale);
    // The excise rate of a category for the counterpart's state (price list "000"); 0 when none.
    double AliquotaAccisa(const QString& categoria, const QString& stato);

    void EsaminaMovMag(const Selezioni& s, const AzioniForm& form);
    // The OK button's run; dstampa 0 printer, 1 preview, 2 file. True when the device was opened and
    // the run went to its end.
    bool EseguiStampa(const Selezioni& s, int dstampa, const AzioniForm& form);

private:
    // What a run works out once per article, counterpart and rate, not once per movement: it
    // holds while the look-ups' generation stands.
    struct Aliquota {
        double valore = 0;
        QByteArray colonna;  // the rate column of an unloading line
    };
    struct Articolo {
        bool trovato = false;
        QString codArt;
        QString codCategoria;
        bool tv = false;            // a table entry of goods group "TV", not an article
        bool conCategoria = false;  // the category code is not blank
        QString catVino;            // CercaCatVino of the category
        QByteArray colCategoria;    // its column
        float capacitaArticolo = 0;
        int16_t formato = 0;        // CercaFormato of the article's capacity
        float capacita = 0;         // the format's, 0 without a format
        QHash<QString, Aliquota> aliquote;  // by the counterpart's state variant
    };
    struct ControparteLetta {
        registri::Controparte cp;
        bool scartata = false;  // not to be registered
        QByteArray colNome;
        QByteArray colStato;
        QString variante;  // the state variant of the price list
    };
    void verificaLetti();
    // Valid until the next look-up of a causal or the look-ups' generation changes.
    const registri::Causale& causale(QByteArrayView codice);
    // The same when it is told without a question; nullptr when causale() would ask.
    const registri::Causale* causaleSenzaDomanda(QByteArrayView codice);
    // nullptr when the article cannot be read.
    Articolo* articolo(QByteArrayView codice);
    const ControparteLetta& controparte(int32_t codice, QByteArrayView indicatore);
    // DesCau of the causal; Stato of the counterpart.
    void ricorda(const registri::Causale& c);
    void ricorda(const ControparteLetta& cp);
    Aliquota aliquota(Articolo& a, const ControparteLetta& c);
    const QByteArray& colonnaLitri(float litri);
    const QByteArray& colonnaImporto(double importo);

    void costruisciTestata(const Selezioni& s);
    bool riscriviMarca(rec::Record& mov, QChar marca);
    // The marks a definitive print keeps while it prints, then writes in key-1 order (mov is
    // where each movement is read).
    void scriviMarche(rec::Record& mov);
    // The register line of a movement reread in a print; false when the scan is to stop.
    bool stampaMovimento(const Selezioni& s, rec::Record& mov);

    quint64 generazioneScansione_ = 0;  // of the look-ups when the scan began

    quint64 generazione_ = 0;
    registri::MappaByte<Articolo> articoli_;
    std::unordered_map<qint64, ControparteLetta> controparti_;
    registri::MappaByte<registri::Causale> causali_;
    registri::Causale causaleNonTenuta_;
    registri::TestiPerValore<quint32, QByteArray> colonneLitri_;
    registri::TestiPerValore<quint64, QByteArray> colonneImporto_;
    // A definitive print's marks while it prints: each movement's key 1 with its mark.
    bool marcheInAttesa_ = false;
    registri::MarcheInAttesa marche_;
    // Per movement without a document date (by key 1), the image it had when the delete question was
    // raised: a run's later attempts reuse the user's answer, which holds for that image alone.
    QHash<QByteArray, QByteArray> vistiSenzaData_;
    // Those the user was told were not deleted: that stands for the run's later attempts too, even
    // when another program has put back the image asked about.
    QSet<QByteArray> nonAnnullati_;
};

}  // namespace cellarix::velmrexc
