#pragma once
// The commission add-on's work on a saved journal entry: the customers the entry moves on rows whose
// causal asks for commission handling, each customer's commission instalments (not yet accrued, or
// accrued, as the causals say) as grid rows, and the rewrite of the instalments whose accrued flag or
// due date the user changed.
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <functional>

namespace cellarix::velmcomm {

inline const QString kTitoloPrincipale = QStringLiteral("VastroVb");
inline const QString kFine = QStringLiteral("FINE");
inline const QString kPiuAgenti = QStringLiteral("Provvigioni relative a più Agenti");
inline constexpr int kMaxClienti = 10;
inline constexpr int kMaxRighe = 100;
inline constexpr int kElementi = 1001;

// The program-wide state, from one entry to the next.
struct Stato {
    qintptr handle = 0;
    std::array<QString, kMaxClienti + 1> ClientiRegistrazione;  // 1..NumClienti; 0 the customer in work
    int16_t NumClienti = 0;
    int16_t ClienteCorrente = 0;
    QString NomeCliente;
    QString AgenteProvv;
    QString NomeAgente;
    int16_t SelezionaNonMaturate = 0;
    int16_t SelezionaMaturate = 0;
    int16_t NumRighe = 0;
    QVector<QString> RigheGriglia = QVector<QString>(kElementi);
    QVector<QString> RigheProvv = QVector<QString>(kElementi);
    QVector<int16_t> IndiceRighe = QVector<int16_t>(kElementi, 0);
    int16_t RigheMostrate = 0;
    int32_t DataIniziale = 0;  // due-date bounds of the grid, AAAAMMGG; kept between entries
    int32_t DataFinale = 0;
};

// Starts the host libraries and opens the six files; false (after the file's message) when one
// cannot be opened: the program then ends.
bool ApriFiles(Stato& s);
void ChiudiFiles(Stato& s);

// AAAAMMGG as GG/MM/AAAA; eight blanks give "  /  /    ".
QString FormattaData(const QString& data);

// The customers of the entry whose key is CampiChiaveRecord (AAAAMMGG, one character, the number).
void LeggiClientiRegistrazione(Stato& s, const QString& CampiChiaveRecord);
// The customer's agent into AgenteProvv and its name into nome; a customer missing from CLIFOR is
// said so, and leaves both empty.
void LeggiDatiCliente(Stato& s, const QString& codice, QString& nome);
void LeggiNomeAgente(Stato& s, const QString& codice, QString& nome);
// The instalments of the customer in element 0 that qualify: rows 1..n of RigheGriglia and RigheProvv.
void CaricaProvvigioni(Stato& s, int16_t& n);

// The grid rows (of IndiceRighe) placed for the bounds, counted in RigheMostrate.
void FiltraRighe(Stato& s);
// A changed row: its accrued text or its due date differs from what was read.
bool RigaCambiata(const QString& rigaProvv);
// Rewrites every collected instalment the user changed, shown in the grid or not; each one that could
// not be rewritten is named in one message. The number rewritten.
int AggiornaProvvigioni(Stato& s);

// The processing of one saved entry: each customer in turn, mostraGriglia for those with instalments
// (it returns when the grid form is closed). Run-time errors are shown and the processing goes on.
void TrattaProvvigioni(Stato& s, const QString& CampiChiaveRecord, const std::function<void()>& mostraGriglia);

}  // namespace cellarix::velmcomm
