#pragma once
// The year change of the cellar registers: the movements that the register prints posted on the
// suite's pseudo-articles (group "TV", subgroups "CAT" and "FRM") up to a limit date are deleted, on
// every deposit, with their quantities and values taken back out of the article progressives; the
// registers' last print date and line number of every deposit can then be reset.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdint>
#include <functional>

namespace cellarix::velmtool {

struct CambioEsercizio {
    qintptr h = 0;
    QString titolo;                       // caption of the window, title of its boxes
    std::function<void()> eventi;         // lets pending window events run now and then
    long MovimentiAnnullati = 0;

    // Deletes the qualifying movements registered on or before dataLimite (AAAAMMGG).
    void EsaminaMovMag(int32_t dataLimite);
    // The register progress of every deposit back to 31 December of the year before that of
    // dataCampo (GG/MM/AAAA) and line 0.
    void AggiornaDepositi(const QString& dataCampo, const QStringList& depositi);
    // CaricoScarico of the causal; 0 to leave the movement, 9999 to end the scan.
    int ControllaCausale(const QString& causale);
    bool EsisteArticolo(const QString& codice, QByteArray& articolo);
};

// The start of the fiscal year (AAAAMMGG) from the company parameters; 0 when unreadable.
int32_t LeggiInizioEsercizio(qintptr h);

// The two progress texts of a deposit record ("" when it cannot be read), and their rewrite; false
// when the record could not be read or rewritten.
bool LeggiProgressiviRegistri(qintptr h, const QString& deposito, QString& date, QString& righe);
bool ScriviProgressiviRegistri(qintptr h, const QString& deposito, const QString& date, const QString& righe);

}  // namespace cellarix::velmtool
