/*
 * Applies one of ten numbered maintenance operations to an article held in memory, and supplies
 * the question, the closing message and the failure text that go with a run. OperazioneScelta
 * reads the selections once and binds number, percentage and decimals into a callback. The filter
 * calls it for an article, ApplicaOperazione changes the fields, and the returned value says
 * whether the record has to be rewritten. Nothing here reads or writes the archive, so a change is
 * lost unless the caller stores the record.
 */
#include "VELMLART/Operazioni.h"

#include "shared/records/ArticleRecords.h"
#include "shared/text/VbText.h"

#include <algorithm>
#include <cmath>

namespace cellarix::velmlart {

namespace A = rec::RecAngart;

QString MotivoNonAggiornato(int16_t codice, const host::GuastoArchivio& guasto)
{
    if (codice == host::ErcodeRecordBloccato)
        return QStringLiteral(" perché in uso da un altro utente");
    QString motivo = QStringLiteral(" per l'errore") + vb::Str(codice);
    // The cause in words is added only for the archive failure code; with any other code guasto is
    // ignored and the number stands alone.
    if (codice == host::ErcodeErroreArchivio && guasto.tipo != host::Guasto::Nessuno) {
        motivo += QStringLiteral(": ") + guasto.testo;
        if (guasto.tipo == host::Guasto::InUso)
            motivo += QStringLiteral("; riprovare quando l'altro programma ha terminato");
    }
    return motivo;
}

QString DomandaOperazione(int numero)
{
    switch (numero) {
    case 1: return QStringLiteral("Confermi la conversione del Campo Unità per confezione ?");
    case 2: return QStringLiteral("Confermi la Generazione del campo: Descrizione Scontrino ?");
    case 3: return QStringLiteral("Confermi la valorizzazione a <0> del campo: N. Max Mesi Invenduto se di valore NULL ?");
    case 4: return QStringLiteral("Confermi la Sostituzione dell'ultimo costo di acquisto con il costo standard ?");
    case 5:
        return QStringLiteral("Confermi la Sostituzione della Massa unitaria in Kg se uguale a <0> con il peso netto "
                              "degli articoli ?");
    case 6:
        return QStringLiteral("Confermi la Variazione del Costo Standard  dei prodotti selezionati con la Percentuale "
                              "Impostata ?");
    case 7: return QStringLiteral("Confermi l'attivazione della Gestione Lotti sugli articoli selezionati ?");
    case 8: return QStringLiteral("Confermi l'azzeramento dell'ultimo costo di acquisto ?");
    case 9: return QStringLiteral("Confermi il salvataggio dell'ultimo costo di acquisto sul campo Costo Standard ?");
    case 10: return QStringLiteral("Confermi l'attivazione della Stampa su Inventario per gli articoli selezionati ?");
    default: return {};
    }
}

// "5,5" gives 5.5 and "-10" gives -10, which lowers the cost. "1.234,5" turns into "1.234.5",
// which is not a number, and gives 0. The finite test also turns a typed "inf" or "nan" into 0.
double PercentualeDi(const QString& valore)
{
    QString testo = valore.trimmed();
    testo.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double p = testo.toDouble(&ok);
    return ok && std::isfinite(p) ? p : 0;
}

double ArrotondaDecimali(double valore, int decimali)
{
    if (!std::isfinite(valore))
        return valore;
    // 3 decimals give the pattern "0.000"; 0 or a negative count gives "0".
    const QString schema = decimali > 0 ? QStringLiteral("0.") + QString(decimali, QLatin1Char('0')) : QStringLiteral("0");
    QString testo = vb::Format(valore, schema);
    // Format writes the decimal comma and, without grouping in the pattern, nothing else.
    testo.replace(QLatin1Char(','), QLatin1Char('.'));
    return testo.toDouble();
}

EsitoFiltro ApplicaOperazione(int numero, rec::Record& a, double percentuale, int decimali)
{
    switch (numero) {
    case 1: {
        const int16_t unita = a.get(A::UnitaConfezione);
        // Clearing UnitaConfezione makes the conversion repeatable: a second run finds 0 there and
        // leaves PezziConfezione alone.
        if (unita != 0) {
            a.set(A::PezziConfezione, unita);
            a.set(A::UnitaConfezione, 0);
        }
        return Riscrivi;
    }
    case 2:
        if (a.get(A::DescrScontrino).trimmed().isEmpty())
            a.set(A::DescrScontrino, a.get(A::DescrArt).left(25));
        return Riscrivi;
    case 3:
        // The field is text and blank stands for no value, so a "0" already present counts as
        // filled and is left out.
        if (!a.get(A::MaxMesiInvenduto).trimmed().isEmpty())
            return Escludi;
        a.set(A::MaxMesiInvenduto, u"0");
        return Riscrivi;
    case 4:
        a.set(A::UltimoCostoAcq, a.get(A::CostoStandard));
        return Riscrivi;
    case 5:
        if (a.get(A::MassaUnitaria) == 0)
            a.set(A::MassaUnitaria, double(a.get(A::PesoNetto)));
        return Riscrivi;
    case 6: {
        // A cost of 200 with 5 percent gives 5 * 200 / 100 + 200 = 210. A cost of 12.34 with 10
        // percent gives 13.574, stored as 13.57 when decimali is 0 to 2 and as 13.574 when it is
        // 3.
        const double costo = a.get(A::CostoStandard);
        if (costo == 0)
            return Escludi;
        // Rounded as a number: a cost too wide for a listing column keeps all its digits. Never to
        // fewer than the cents, or a form left at 0 decimals would wipe small costs out.
        a.set(A::CostoStandard, ArrotondaDecimali(percentuale * costo / 100 + costo, std::max(decimali, 2)));
        return Riscrivi;
    }
    case 7:
        if (vb::Val(a.get(A::GestioneLotti)) != 0)
            return Escludi;
        a.set(A::GestioneLotti, u"1");
        return Riscrivi;
    case 8:
        a.set(A::UltimoCostoAcq, 0.0);
        return Riscrivi;
    case 9: {
        const double ultimo = a.get(A::UltimoCostoAcq);
        // Without this test an article with no last purchase cost would have its standard cost
        // overwritten with 0.
        if (ultimo == 0)
            return Escludi;
        a.set(A::CostoStandard, ultimo);
        return Riscrivi;
    }
    case 10: {
        const QString flag = a.get(A::StampaInventario);
        // Compared untrimmed: exactly one blank or "0" counts as off, and any other content leaves
        // the article out.
        if (flag != QLatin1String(" ") && flag != QLatin1String("0"))
            return Escludi;
        a.set(A::StampaInventario, u"1");
        return Riscrivi;
    }
    default:
        return Escludi;
    }
}

Operazione OperazioneScelta(const Selezioni& sel)
{
    const int numero = NumeroOperazione(sel.Selezioni);
    // Code 11 is a recognised number but has no change to apply, so it gets the empty function
    // too; test the result before calling it.
    if (numero < 1 || numero > 10)
        return {};
    const double percentuale = numero == 6 ? PercentualeDi(sel.Valore) : 0;
    const double d = vb::Val(sel.Ndec);
    // Clamped while still a double, so a huge number cannot overflow the conversion to int: 20
    // becomes 15, -1 becomes 0, 2.7 becomes 2.
    const int decimali = int(qBound(0.0, std::floor(d), 15.0));
    // Captured by value, so the callback stays valid after sel is gone or edited.
    return [numero, percentuale, decimali](rec::Record& articolo) {
        return ApplicaOperazione(numero, articolo, percentuale, decimali);
    };
}

QString MessaggioOperazione(int numero, int32_t count)
{
    if (numero == 1)
        return QStringLiteral("Sono Stati Convertiti n.") + vb::Str(count) + QStringLiteral(" Articoli.");
    if (numero >= 2 && numero <= 10 && numero != 5)
        return QStringLiteral("Sono Stati Aggiornati n.") + vb::Str(count) + QStringLiteral(" Articoli.");
    return {};
}

}  // namespace cellarix::velmlart
