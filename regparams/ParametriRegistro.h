#pragma once
// The registers' progressives and parameters: the register sections of the per-company parameter file
// "VE___PRW.TXT" and the 14-character progress text of a deposit (GGMMAAAA + 6-digit line number).
#include <QString>
#include <QList>
#include <QStringList>

#include <array>
#include <cstdint>

namespace cellarix {

// Register kinds, as the register programs set TipoProgramma before they open FrmParReg.
enum TipoRegistro : int16_t {
    RegistroImbottigliamento = 0,
    RegistroCommercializzazione = 1,
    RegistroVinificazione = 2,
    RegistroAccise = 3,
};

inline constexpr const char* kSezioneAccise = "[GESTIONE REGISTRI ACCISE]";
inline constexpr const char* kSezioneVinificazione = "[GESTIONE REGISTRI VINIFICAZIONE]";

// Path of the per-company parameter file, from PercorsoDbVuoti(): its text without the last 10
// characters, followed by "___PRW.TXT". Empty when the company configuration could not be read, and
// errore then receives the text to report.
QString PercorsoParametriRegistri(QString* errore = nullptr);

// The 20 lines written when the parameter file is missing. nn is the 2-digit register number.
QStringList TestoParametriPredefinito(const QString& deposito, const QString& nn = QStringLiteral("01"));

// The form's ten parameter inputs (Parametri_Input 0 to 9).
using CampiParametri = std::array<QString, 10>;

// Which of the ten fields a rewrite writes.
using CampiScelti = std::array<bool, 10>;
inline constexpr CampiScelti kTuttiICampi = {true, true, true, true, true, true, true, true, true, true};

// Outcome of a read or a rewrite of the parameter file; errore is the text to report when !ok.
struct EsitoParametri {
    bool ok = true;
    QString errore;
};

// The progressives of a deposit that a definitive print moves, by field: the line and the date, and
// for the excise kind the balance of the last print too.
inline constexpr int kProgressiviAccise[] = {0, 1, 6};
inline constexpr int kProgressiviDeposito[] = {0, 1};

// A save of the form on the parameter file: only the fields the user changed (campi against letti,
// as the form read them) go over the file as it is then, read again under the lock of its rewrite.
// When the user changed a field and a progressive stands in the file otherwise than letti shows it
// (another program stored its own meanwhile), nothing is written: variati gets the indexes of those
// progressives and ora every field as the file holds it.
struct SalvataggioParametri {
    EsitoParametri esito;
    QList<int> variati;
    CampiParametri ora;
};

// Excise kind: fields 0 to 9 of deposito from "[GESTIONE REGISTRI ACCISE]". A missing file is created
// with the default text first. The value fields (5 to 8) show a decimal comma.
EsitoParametri LeggiParRegAcc(const QString& percorso, const QString& deposito, CampiParametri& campi);
// Rewrites the section's lines of deposito from the fields (numbers written with "."); lines of the
// deposit that are missing, the guarantee line included, are added at the end of the section.
EsitoParametri ScriviParRegAcc(const QString& percorso, const QString& deposito, const CampiParametri& campi);
SalvataggioParametri SalvaParRegAcc(const QString& percorso, const QString& deposito, const CampiParametri& letti,
                                    const CampiParametri& campi);

// Winemaking kind: designazione is "" (the deposit's general values) or "R" + 2 digits. When it is
// empty and primaLettura is 0, the reading first looks for the last register printed, which may set
// designazione, and sets primaLettura to 1.
EsitoParametri LeggiParRegVin(const QString& percorso, const QString& deposito, QString& designazione,
                              int16_t& primaLettura, CampiParametri& campi);
EsitoParametri ScriviParRegVin(const QString& percorso, const QString& deposito, const QString& designazione,
                               const CampiParametri& campi);
SalvataggioParametri SalvaParRegVin(const QString& percorso, const QString& deposito, const QString& designazione,
                                    const CampiParametri& letti, const CampiParametri& campi);

// Bottling and trade kinds: the progress text into field 1 (positions 1-8) and field 0 (9-14), and back.
void LeggiParRegImb(const QString& progressivi, CampiParametri& campi);
void ScriviParRegImb(QString& progressivi, const CampiParametri& campi);
// Trade kind: as bottling, plus the option "STAMPA_RIGA2_SU_R_COM" of the options file.
void LeggiParRegCom(const QString& progressivi, CampiParametri& campi, QString& stampaRiga2);
void ScriviParRegCom(QString& progressivi, const CampiParametri& campi, const QString& stampaRiga2);
// The trade kind's option alone.
void ScriviStampaRiga2(const QString& stampaRiga2);

// Section rewrite on the lines alone (no file access), for the excise and winemaking kinds: the
// fields scelti of campi; a line of a field not chosen stays as it is, and is not added when missing.
QStringList RiscriviSezioneAccise(const QStringList& righe, const QString& deposito, const CampiParametri& campi,
                                  const CampiScelti& scelti = kTuttiICampi);
QStringList RiscriviSezioneVinificazione(const QStringList& righe, const QString& deposito,
                                         const QString& designazione, const CampiParametri& campi,
                                         const CampiScelti& scelti = kTuttiICampi);

}  // namespace cellarix
