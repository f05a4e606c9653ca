/*
 * Decides whether a program may store in a database that a repair has marked.
 * SceltaDopoRiparazione asks the user and can clear the way by confirming the mark, while
 * RegistrazioneConsentita just looks at the mark again and refuses. Both read the mark afresh at
 * each call, so a repair made in the meantime is noticed.
 */
#include "shared/helpers/SceltaRiparazione.h"

#include "platform/db/SegnoRiparazione.h"
#include "platform/ui/Ui.h"

namespace cellarix {

bool SceltaDopoRiparazione(const QString& percorso, const QString& seNo, const db::TerminiSegno& termini)
{
    // Repeats when the confirmation gives false: the mark is read again and the question is put
    // for what it says now.
    for (;;) {
        const std::optional<db::SegnoRiparazione> segno = db::segnoRiparazione(percorso);
        if (!segno)
            return true;
        if (ui::messageBox(db::domandaSegno(*segno, seNo, termini), QStringLiteral("Attenzione"), ui::Buttons::YesNo,
                           ui::Icon::Exclamation) != ui::Answer::Yes)
            return false;
        try {
            // A second repair meanwhile is told before anything is confirmed.
            if (db::confermaRiparazione(percorso, *segno))
                return true;
        } catch (const db::DbError& e) {
            // A confirmation that fails counts as a No; seNo is reused as a sentence, with a
            // capital first letter and a full stop.
            ui::messageBox(QStringLiteral("La conferma non è stata registrata: ") + e.description() + QStringLiteral("\r\n") +
                               seNo.left(1).toUpper() + seNo.mid(1) + u'.',
                           QStringLiteral("Attenzione"), ui::Buttons::OK, ui::Icon::Exclamation);
            return false;
        }
    }
}

bool RegistrazioneConsentita(const QString& percorso, const QString& cosa)
{
    const std::optional<db::SegnoRiparazione> segno = db::segnoRiparazione(percorso);
    if (!segno)
        return true;
    ui::messageBox(db::rifiutoPerSegno(*segno, cosa), QStringLiteral("Attenzione"), ui::Buttons::OK,
                   ui::Icon::Exclamation);
    return false;
}

}  // namespace cellarix
