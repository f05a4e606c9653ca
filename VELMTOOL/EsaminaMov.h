#pragma once
// The movement clean-up's scan: the warehouse movements read in key-2 order and selected by the
// window's fields, then, by the mode, deleted (all, or only the duplicated ones), deleted in pairs
// with their reversal rows, or changed in one field; every movement touched is counted and listed.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdint>
#include <functional>

namespace cellarix::velmtool {

inline constexpr int16_t kModoCancellazione = 3;
inline constexpr int16_t kModoStorni = 4;
inline constexpr int16_t kModoSostituzione = 5;

// The ordering list stops taking movements here, as the list control it stood in did.
inline constexpr int kMassimoOrdinabili = 32735;

struct SelezioniPulizia {
    int16_t modo = kModoCancellazione;
    int32_t DataDaSel = 0;
    int32_t DataASel = 0;
    int16_t CampoScelto = -1;   // 0 causal, 1 customer/supplier, 2 agent, 3 article, 4 indicators, 5 date
    QString Causale;
    QString Causale2;
    QString Deposito;           // deposit of the movement
    QString DepositoControparte;
    QString Articolo;
    QString Old_Val;
    QString New_Val;
    bool Storno = false;
    bool No_Causale = false;
    bool Doppi = false;
    bool NoStampa = false;      // "No Stampa": nothing is listed
};

class EsaminaMov {
public:
    EsaminaMov(qintptr h, const SelezioniPulizia& s);

    // Title of the boxes, the listing's line writer, the status panel and the pending events.
    QString titolo;
    std::function<void(QString&)> output_riga;
    std::function<void(const QString&)> pannello;
    std::function<void()> eventi;

    void esegui();

    long MovimentiTrattati = 0;
    QStringList OrdMovMag;

    static QString Intestazione();
    static QString RigaElenco(const QByteArray& movimento);
    // The 80-character ordering line of a movement.
    QString RigaOrdinamento(const QByteArray& movimento) const;
    bool Seleziona(const QByteArray& movimento) const;
    // CaricoScarico of the causal; 0 when it is missing (after the message), so nothing is corrected.
    int VerificaCausale(const QString& causale);

private:
    bool rileggi(const QString& riga, QByteArray& movimento);
    void cancella(const QByteArray& movimento);
    void sostituisci(QByteArray movimento);
    void conta(const QByteArray& movimento);
    void avvisa(const QString& testo);

    qintptr h_;
    SelezioniPulizia s_;
    bool intestato_ = false;
    // The selections as the record holds them, compared with its bytes: "" for a filter not given.
    QByteArray causale_, causale2_, deposito_, depositoControparte_, articolo_;
};

}  // namespace cellarix::velmtool
