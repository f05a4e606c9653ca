#pragma once
// The state the article listing keeps while it runs, and the selections its form holds when a run
// starts. The form owns the widgets; everything the listing, its dialogs and its run share lives here.
#include <QString>
#include <QtGlobal>

#include <array>
#include <cstdint>

namespace cellarix::velmlart {

inline constexpr int kCampiArticolo = 25;   // DatiInStampa boxes of the main form, 0-24
inline constexpr int kCampiAltriDati = 36;  // DatiInStampa boxes of AltriDati, 0-35
inline constexpr int kColonnaDescrizione1 = 9;
inline constexpr int kColonnaDescrizione2 = 23;
inline constexpr int kColonnaPrezziListino = 35;
inline constexpr int kColonnaRicaricoPresunto = 24;

inline const QString kTitolo = QStringLiteral("Stampe Parametriche da Articoli");
inline const QString kAsterischi = QStringLiteral("*************");  // 13: every article code
inline const QString kSezionePreferenze = QStringLiteral("SELEZIONI SU STAMPE VARIE CELLARIX");

// The texts of the form's fields and the state of its boxes, read when OK is pressed.
struct Selezioni {
    QString Da_Cod_articolo;
    QString A_Cod_articolo;
    QString Selezioni = kAsterischi;
    QString gruppo;
    QString sottogruppo;
    QString codice_catvino;
    QString codice_contenitore;
    QString Codice_formato;
    QString codice_vuoto;
    QString Codice_Fornitore;
    QString Cod_Stat;
    QString Ndec = QStringLiteral("0");
    QString Ndec_qta = QStringLiteral("0");
    QString Valore;
    std::array<bool, 6> No_Ric{};
    bool Stampa_Progr = true;
    bool No_Es_0 = false;
    bool No_Obsoleti = true;
    bool Qta_x_Formato = false;
};

// Form-level and program-wide state of the listing.
struct Stato {
    qintptr handle = 0;  // host handle of every record-manager call of the main form

    // Column choices of the other-data dialog, deposit, price lists, discounts, the movement period
    // and the movement-change flags, at fixed positions (see AltriDatiTesto.h).
    QString StringaAltriDati;
    // Chosen columns as two-digit indexes in ticking order: main form, other-data dialog.
    QString CampiInStampa;
    QString CampiAltriDati;
    // The goods-group list: 6-character entries, group in the first 3, subgroup in the last 3.
    QString GruppiSelezionati;
    // Labels of the six free accounting columns. They have an array of their own, so that the result
    // of a list form never becomes a column heading.
    std::array<QString, 6> EtichetteLibere;

    QString CarattereSeparatore = QString(QChar(124));
    float CapacitaFormato = 0;  // capacity of the format accepted in Codice_formato, 0 = none

    // Set by each run from StringaAltriDati.
    int16_t DaMovimenti = 0;
    int16_t VariaCodiciMov = 0;
    QString DataIniMov;
    QString DataFinMov;
    QString DepositoLavoro;
    std::array<QString, 4> CodiciListino;
    int16_t ConSconti = 0;
    std::array<QString, kCampiAltriDati> CampiContabili;

    // The other-data dialog's period as numbers AAAAMMGG; kept from one opening of the dialog to the
    // next, so that the end date is checked against the start as last set.
    int32_t DataIniziale = 0;
    int32_t DataFinale = 0;

    // Items the current run handled; 32 bits, so that no count of a large archive wraps around.
    int32_t NumElaborati = 0;
};

}  // namespace cellarix::velmlart
