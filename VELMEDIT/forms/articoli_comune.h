#pragma once
// What the article form's source files share: its captions and colours, the program-wide values the
// start-up sets, and the small helpers for fields, messages and host look-ups.

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "shared/codec/Cp1252.h"
#include "shared/forms/Convenzioni.h"
#include "shared/host/UnitaEsclusiva.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"
#include "vuoti/Servizi.h"

#include <QColor>
#include <QPalette>
#include <QString>
#include <QWidget>

#include <optional>
#include <stdexcept>

namespace cellarix::velmedit::articoli_comune {

namespace file = host::file;

inline const QString kCaption = QStringLiteral("Anagrafica articoli vini e bevande ");
inline const QString kTitoloArticoli = QStringLiteral("ANAGRAFICA ARTICOLI");
inline const QColor kBottone(240, 240, 240);

// Program-wide values set by the start-up.
inline qintptr HandleSessione = 0;
inline QString PercorsoVuoti;
inline int GestioneVuotiAttiva = 0;

inline bool campoLibero()
{
    return servizivuoti::OpzioniCantina.DisattivaCodiceVuoto == QLatin1String("SI");
}

inline void colore(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Active, QPalette::Base, c);
    p.setColor(QPalette::Inactive, QPalette::Base, c);
    p.setColor(QPalette::Disabled, QPalette::Base, c);
    w->setPalette(p);
}

inline void apri(QWidget* w)
{
    w->setEnabled(true);
    colore(w, kColoreNormale);
}

inline void chiudi(QWidget* w)
{
    w->setEnabled(false);
    colore(w, kBottone);
}

inline void avviso(const QString& testo, const QString& titolo, ui::Icon icona = ui::Icon::Exclamation)
{
    ui::messageBox(testo, titolo, ui::Buttons::OK, icona);
}

inline QString testo(const QString& campo)
{
    QString t = campo;
    t.replace(QChar(u'\0'), QLatin1Char(' '));
    return t;
}

// Why the record manager refused a call (the last one unless given), for the user.
inline QString motivoRifiuto(int16_t codice = host::SpGetErcode())
{
    switch (codice) {
    case host::ErcodeChiaveDoppia:
        return QStringLiteral("Esiste già un articolo con questo codice.");
    case host::ErcodeRecordBloccato: {
        // Who holds it, when the store tells: the clerk can ask that user, or close that program.
        const QString chi = host::SpGetTitolare();
        if (chi.isEmpty())
            return QStringLiteral("L'articolo è in uso da parte di un altro utente.");
        return QStringLiteral("L'articolo è in uso da un altro programma: ") + chi +
               QStringLiteral(". Non è stato registrato nulla: il lavoro si può ripetere quando l'altro programma ha "
                              "rilasciato l'articolo.");
    }
    case host::ErcodeChiaveInesistente:
        return QStringLiteral("L'articolo non è più presente in archivio.");
    default: {
        const host::GuastoArchivio guasto = host::SpGetGuasto();
        if (guasto.testo.isEmpty())
            return QStringLiteral("Errore ") + QString::number(codice) + u'.';
        return ConMaiuscola(CausaRifiuto(guasto));
    }
    }
}

// The key of a VAT code record: the code's value in two digits, then eight blanks.
inline void testoCodiceIva(rec::Record& ci, const QString& codice)
{
    double valore = 0;
    try {
        valore = vb::Val(codice);
    } catch (const std::overflow_error&) {
    }
    ci.image().replace(4, 10, cp1252::encode(vb::padCut(vb::Format(valore, u"00").left(2), 2) + QString(8, u' ')));
}

// The description of an account of the chart of accounts (group, account and sub-account written
// together); nullopt when there is none.
inline std::optional<QString> descrizioneConto(const QString& conto)
{
    rec::Record c(rec::RecCaucon::type);
    c.image().replace(1, 8, cp1252::encode(QStringLiteral("P") + vb::padCut(conto, 7)));
    if (host::LetturaEqRec32(HandleSessione, file::CAUCON, 1, c.image(), 0) < 0)
        return std::nullopt;
    return testo(c.get(rec::RecCaucon::DescrConto));
}

}  // namespace cellarix::velmedit::articoli_comune
