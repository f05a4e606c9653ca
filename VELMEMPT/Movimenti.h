#pragma once
// The warehouse movements of empties: the options of the returns in "CANTINA.INI" and the document
// counter of the returns' series.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <optional>

namespace cellarix::velmempt {

struct OpzioniResi {
    bool resoSuSaldo = false;  // movements posted by default
    QString serie;             // series letter of the document numbers; empty: no counter
    QString causaleResi;       // causal of returns (mode "R")
    QString causaleSaldo;      // causal of balances (mode "C")
};

// Reads the four options from "CANTINA.INI" in cartellaWindows. The causals are "025" and "028"
// whenever the file leaves them empty, also when it is missing.
OpzioniResi LeggiFileCantina(const QString& cartellaWindows);

// The document counter of a series (TABAZI "PN ", deposit "000"), held locked from the read that
// takes the number to the rewrite that stores it, so that two workstations never take one number.
class ContatoreResi {
public:
    explicit ContatoreResi(qintptr h) : h_(h) {}
    ~ContatoreResi();
    ContatoreResi(const ContatoreResi&) = delete;
    ContatoreResi& operator=(const ContatoreResi&) = delete;

    // The last number used (0 for a new counter, which is created); nullopt when the counter
    // cannot be created or is locked by another workstation (errore says which).
    std::optional<int32_t> Prendi(const QString& serie, QString* errore);
    // Stores numero and releases the lock; false (with errore) when the rewrite failed.
    bool Registra(int32_t numero, QString* errore);
    // Releases the lock without storing.
    void Rilascia();

private:
    qintptr h_;
    QByteArray record_;
    QString serie_;
    bool bloccato_ = false;
};

}  // namespace cellarix::velmempt
