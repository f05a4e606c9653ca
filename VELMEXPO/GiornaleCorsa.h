#pragma once
// A run's journal as its lines say: the files it names, what the run marked, how far its lines check
// out. Read by the start's decision and by the run's own completion, which goes on from its last
// whole line.
#include "VELMEXPO/Consegna.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace cellarix::velmexpo {

// What a run marked: the lines that name its files and each record with the mark it held before.
struct RegistroCorsa {
    QByteArray testa;
    std::vector<DocumentoMarcato> documenti;
};

// A journal read up to its damage.
struct StatoGiornale {
    std::vector<VoceGiornale> voci;
    QByteArray testa;                  // the lines that name the files
    std::optional<RegistroCorsa> registro;  // what the run marked, as the journal keeps it
    bool integro = false;              // registered: every file prepared, what was marked told
    bool deciso = false;               // every file that goes in place is named
    bool danneggiato = false;          // a line past the whole ones is no line of this journal
    QByteArray catena;                 // the check of the last whole line
    QString avviso;                    // a start undid the run: what it had to tell
    // Past the damage: what the run marked, from a line that still checks against the one before
    // it, and the paths lines that do not check out would name.
    std::optional<RegistroCorsa> registroOltre;
    std::vector<VoceGiornale> nominate;
};

StatoGiornale LeggiStatoGiornale(const QByteArray& testo, const QString& token);

}  // namespace cellarix::velmexpo
