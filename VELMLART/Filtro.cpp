#include "VELMLART/Filtro.h"

#include "shared/records/ArticleRecords.h"
#include "shared/text/VbText.h"

#include <algorithm>

namespace cellarix::velmlart {

namespace A = rec::RecAngart;

QString CodiceOperazione(const QString& selezioni)
{
    return NumeroOperazione(selezioni) > 0 ? selezioni.left(9).toUpper() : QString();
}

int NumeroOperazione(const QString& selezioni)
{
    // The code of an operation is 9 characters from "TORVALE" in any case; a listing's pattern is read
    // for every article.
    if (selezioni.size() < 9 || (selezioni[0] != u'T' && selezioni[0] != u't'))
        return 0;
    const QString codice = selezioni.left(9).toUpper();
    if (!codice.startsWith(QLatin1String("TORVALE")) || codice.size() != 9)
        return 0;
    const QString numero = codice.mid(7);
    if (!numero[0].isDigit() || !numero[1].isDigit())
        return 0;
    const int n = numero.toInt();
    return n >= 1 && n <= 11 ? n : 0;
}

bool AccettatoDaLista(const QString& gruppiSelezionati, const QString& gruppoMerc, const QString& sottogruppoMerc)
{
    const QString gm = gruppoMerc.trimmed();
    const QString sgm = sottogruppoMerc.trimmed();
    for (qsizetype i = 0; i < gruppiSelezionati.size(); i += 6) {
        const QString gruppo = gruppiSelezionati.mid(i, 3).trimmed();
        const QString sottogruppo = gruppiSelezionati.mid(i + 3, 3).trimmed();
        if (gruppo.isEmpty() || gruppo != gm)
            continue;
        if (sottogruppo.isEmpty() || sottogruppo == sgm)
            return true;
    }
    return false;
}

namespace {

// A code selection with its reversing box: unticked, a filled field keeps the articles with that code;
// ticked, a filled field drops them and an empty field keeps only the articles without a code. The
// article's code (given by codiceArticolo) is read only when the selection needs it.
template <class Codice>
bool esclusoDaCodice(const QString& campo, Codice codiceArticolo, bool rovescia)
{
    const QStringView c = QStringView(campo).trimmed();
    if (c.isEmpty() && !rovescia)
        return false;
    const QString a = codiceArticolo().trimmed();
    if (!rovescia)
        return !c.isEmpty() && c != a;
    return (!c.isEmpty() && c == a) || (c.isEmpty() && !a.isEmpty());
}

bool esclusoDalGruppo(const rec::Record& art, const Selezioni& sel, const Stato& stato)
{
    // Read for every article: the selections' blanks are looked past, not copied away.
    const QStringView g = QStringView(sel.gruppo).trimmed();
    const QStringView sg = QStringView(sel.sottogruppo).trimmed();
    const bool lista = !QStringView(stato.GruppiSelezionati).trimmed().isEmpty();
    if (!sel.No_Ric[0] && g.isEmpty() && sg.isEmpty() && !lista)
        return false;
    const QString gm = art.get(A::GruppoMerc).trimmed();
    const QString sgm = art.get(A::SottogruppoMerc).trimmed();
    if (sel.No_Ric[0])
        return (!g.isEmpty() && g == gm) || (g.isEmpty() && !gm.isEmpty()) || (!sg.isEmpty() && sg == sgm) ||
               (sg.isEmpty() && !sgm.isEmpty());
    if (lista)
        return !AccettatoDaLista(stato.GruppiSelezionati, gm, sgm);
    return (!g.isEmpty() && g != gm) || (!sg.isEmpty() && sg != sgm);
}

bool esclusoDalFornitore(const rec::Record& art, const Selezioni& sel)
{
    const double scelto = vb::Val(sel.Codice_Fornitore);
    if (!sel.No_Ric[2] && scelto == 0)
        return false;
    bool uguale = false;
    bool qualcuno = false;
    for (int k = 1; k <= 4; ++k) {
        const double codice = vb::Val(vb::Str(art.get(A::CodFornitore, k)));
        uguale = uguale || codice == scelto;
        qualcuno = qualcuno || codice != 0;
    }
    if (!sel.No_Ric[2])
        return scelto != 0 && !uguale;
    return (scelto != 0 && uguale) || (scelto == 0 && qualcuno);
}

bool esclusoDalFormato(const rec::Record& art, const Selezioni& sel, const Stato& stato)
{
    const float scelta = stato.CapacitaFormato;
    const float capacita = art.get(A::Capacita);
    if (!sel.No_Ric[3])
        return scelta != 0 && scelta != capacita;
    return (scelta != 0 && scelta == capacita) || (scelta == 0 && capacita != 0);
}

bool esclusoDalCodice(const rec::Record& art, const Selezioni& sel)
{
    const QStringView da = QStringView(sel.Da_Cod_articolo).trimmed();
    const QStringView fino = QStringView(sel.A_Cod_articolo).trimmed();
    if (da.isEmpty() && fino.isEmpty())
        return false;
    const QString codice = art.get(A::CodArt).trimmed();
    if (codice < da)
        return true;
    return !fino.isEmpty() && codice > fino;
}

// Each position of the pattern holds "*" or the article code's own character.
bool accettatoDalloSchema(const rec::Record& art, const QString& schema)
{
    // Only stars: every code is accepted, without reading it.
    if (schema.size() >= 13 && std::all_of(schema.begin(), schema.begin() + 13, [](QChar c) { return c == u'*'; }))
        return true;
    const QString codice = art.get(A::CodArt);
    for (int i = 0; i < 13; ++i) {
        if (i >= schema.size())
            return false;
        const QChar c = schema[i];
        if (c != QLatin1Char('*') && c != codice[i])
            return false;
    }
    return true;
}

}  // namespace

EsitoFiltro FiltraSelezioni(rec::Record& articolo, const Selezioni& sel, const Stato& stato,
                            const Operazione& operazione)
{
    const rec::Record& art = articolo;
    // The one-character flag read as stored: "1" is the only text of its size that reads as 1, and
    // the text made afresh for each article cost more than the whole test.
    const QByteArrayView obsoleto = art.bytes(A::Obsoleto);
    if (sel.No_Obsoleti && obsoleto.size() == 1 && obsoleto[0] == '1')
        return Escludi;
    if (esclusoDalGruppo(art, sel, stato))
        return Escludi;
    if (esclusoDaCodice(sel.codice_catvino, [&] { return art.get(A::CodCategoria); }, sel.No_Ric[1]))
        return Escludi;
    if (esclusoDalFornitore(art, sel))
        return Escludi;
    if (esclusoDalFormato(art, sel, stato))
        return Escludi;
    if (esclusoDaCodice(sel.codice_vuoto, [&] { return art.get(A::CodVuoto); }, sel.No_Ric[4]))
        return Escludi;
    if (esclusoDaCodice(sel.codice_contenitore, [&] { return art.get(A::CodContenitore); }, sel.No_Ric[5]))
        return Escludi;
    if (esclusoDalCodice(art, sel))
        return Escludi;
    const QStringView stat = QStringView(sel.Cod_Stat).trimmed();
    if (!stat.isEmpty() && stat != art.get(A::CodStatistico).trimmed())
        return Escludi;

    const int operazioneScelta = NumeroOperazione(sel.Selezioni);
    if (operazioneScelta >= 1 && operazioneScelta <= 10)
        return operazione ? operazione(articolo) : Escludi;
    return accettatoDalloSchema(art, sel.Selezioni) ? Elenca : Escludi;
}

}  // namespace cellarix::velmlart
