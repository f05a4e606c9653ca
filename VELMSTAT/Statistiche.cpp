// The statistics' heading and pages, the causal check and the reads of the master records; the scan
// is in Scansione.cpp, the printing in Stampa.cpp.
#include "VELMSTAT/Statistiche.h"

#include "VELMSTAT/Formati.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/PartyRecords.h"
#include "shared/records/Record.h"
#include "shared/records/TableRecords.h"
#include "shared/text/VbText.h"

namespace cellarix::velmstat {

namespace M = rec::RecMovmag;
namespace A = rec::RecAngart;
namespace N = rec::RecAnagra;
namespace C = rec::RecClifor;
namespace G = rec::RecGrpClFr;
namespace K = rec::RecCaum;
namespace F = host::file;

namespace {

// Indexed by tstampa, so the order must follow the Statistica values. Each title is padded to 65
// characters: with the 40 of the company name and the 19 up to the page number, the digits fall at
// column 124, where NuovaPagina writes them.
const QString kTitoli[6] = {
    QStringLiteral("===  STATISTICA RIEPILOGATIVA GENERALE                 Societa': "),
    QStringLiteral("===  STATISTICA AGENTI                                 Societa': "),
    QStringLiteral("===  STATISTICA PER CATEGORIA CLIENTI                  Societa': "),
    QStringLiteral("===  STATISTICA PER PRODOTTO                           Societa': "),
    QStringLiteral("===  STATISTICA PER AGENTE-ASSEGNATO-IMPEGNATO-VENDUTO Societa': "),
    QStringLiteral("===  STATISTICA PER CATEGORIA CLIENTI/PRODOTTO         Societa': "),
};

// r6 is the rule between rows, r7 to r9 the three caption rows under it. PreparaIntestazione
// copies them to TestataStampa 6 to 9, and r6 once more to 10.
struct Blocco {
    QString r6, r7, r8, r9;
};

// Within one statistic the four strings must keep their bars in the same columns, since the value
// lines are printed under them. descrizioni changes the layout only for Prodotti and
// AgenteProdotto. A k outside the six statistics gives four empty strings.
Blocco bloccoColonne(int16_t k, bool descrizioni)
{
    switch (k) {
    case Mensile:
        return {u"|---------|-------|---------------|-------|-------|---------------|-------|-------|---------------|-------|---------------|"_qs,
                u"|MESI     |Fatturato Anno in corso|% su   |Fatturato Anno Preced. |% su   |Differenza Anno Corso -|Progressivi Anno in    |"_qs,
                u"|         |                       |Anno in|                       |Anno   |Anno Precedente        |Corso                  |"_qs,
                u"|         |Quant. |Valore         |Corso  |Quant. |Valore         |Preced.|Quant. |Valore         |Quant. |Valore         |"_qs};
    case Agenti:
        return {u"|----|----------------------------------------|--------|--------|--------|---------------|---------------|--------|"_qs,
                u"|Cod.|Ragione Sociale Agente                  |Quantità|Quantità|Indice  |Importo Anno   |Importo Anno   |Indice  |"_qs,
                u"|    |                                        |Anno in |Anno pre|Quantità|in corso       |precedente     |Importi |"_qs,
                u"|    |                                        |corso   |cedente |   %    |               |               |   %    |"_qs};
    case CategorieClienti:
        return {u"|------|------------------------------|--------|--------|--------|--------|---------------|---------------|--------|--------|"_qs,
                u"|Codice|Descrizione Categoria         |Quantità|Quantità|Indice  |Indice  |Importo Anno   |Importo Anno   |Indice  |Indice  |"_qs,
                u"|      |                              |Anno in |Anno pre|Quantità|Quantità|in corso       |precedente     |Importi |Importi |"_qs,
                u"|      |                              |corso   |cedente |   %    |Su Tot. |               |               |   %    |su Tot. |"_qs};
    case Prodotti: {
        // 30 blanks and a bar, as wide as the description piece of the rule, so the two lower
        // caption rows stay aligned when descriptions are printed.
        const QString vuota = QString(30, u' ') + u'|';
        return {u"|-------------|"_qs + (descrizioni ? u"------------------------------|"_qs : QString()) +
                    u"--------|--------|--------|---------------|---------------|--------|--------|--------|--------|"_qs,
                u"|Codice       |"_qs + (descrizioni ? u"Descrizione dell'articolo     |"_qs : QString()) +
                    u"Quantità|Quantità|Indice  |Importo Anno   |Importo Anno   |Indice  |Prezzo  |Prezzo  |Increm. |"_qs,
                u"|Articolo     |"_qs + (descrizioni ? vuota : QString()) +
                    u"Anno in |Anno pre|Quantità|in corso       |precedente     |Importi |Medio   |Medio   |Prezzo  |"_qs,
                u"|             |"_qs + (descrizioni ? vuota : QString()) +
                    u"corso   |cedente |   %    |               |               |   %    |Anno Cor|Anno Pr.|Medio   |"_qs};
    }
    case AgenteProdotto:
        // The line has no room for both the description and the dates: without descriptions each
        // year ends with a column for the date of the last movement, while with them a
        // 25-character description replaces both date columns.
        if (!descrizioni)
            return {u"|-------------|---------|---------|---------|---------|---------|----------||---------|---------|---------|---------|----------|"_qs,
                    u"|Codice       |************************ANNO IN CORSO***********************||******************ANNO PRECEDENTE*****************|"_qs,
                    u"|             |Quantità |Variaz.su|Quantità |Quantità |Quantità |Data Ult. ||Quantità |Quantità |Quantità |Quantità |Data Ult. |"_qs,
                    u"|Articolo     |Assegnato|Assegnato|Impegnato|Venduto  |Rimanenza|Moviment. ||Assegnato|Impegnato|Venduto  |Rimanenza|Moviment. |"_qs};
        return {u"|-------------|-------------------------|---------|---------|---------|---------|---------||---------|---------|---------|---------|"_qs,
                u"|Codice       |Descrizione Articolo     |********************ANNO IN CORSO****************||************ANNO PRECEDENTE************|"_qs,
                u"|             |                         |Quantità |Variaz.su|Quantità |Quantità |Quantità ||Quantità |Quantità |Quantità |Quantità |"_qs,
                u"|Articolo     |                         |Assegnato|Assegnato|Impegnato|Venduto  |Rimanenza||Assegnato|Impegnato|Venduto  |Rimanenza|"_qs};
    case CategoriaProdotto:
        return {u"|------|-------------------------------------|--------|--------|--------|--------|---------------|---------------|--------|--------|"_qs,
                u"|Cod.  |Descrizione Categoria/Prodotto       |Quantità|Quantità|Indice  |Indice  |Importo Anno   |Importo Anno   |Indice  |Indice  |"_qs,
                u"|      |                                     |Anno in |Anno pre|Quantità|Quantità|in corso       |precedente     |Importi |Importi |"_qs,
                u"|      |                                     |corso   |cedente |   %    |Su Tot. |               |               |   %    |su Tot. |"_qs};
    default:
        return {};
    }
}

// Captions of the selection line, per statistic and filter.
QString didascaliaFiltro(int16_t k, int filtro)
{
    static const QString zone[3] = {u" ZONA: "_qs, u" SOTTOZONA: "_qs, u" NAZIONE: "_qs};
    static const QString clienti[3] = {u"COD.SEL.: "_qs, u" GRUPPO : "_qs, u" NAZIONE: "_qs};
    static const QString gruppi[3] = {u" GRUPPO: "_qs, u" SOTTOGRUPPO: "_qs, u" NAZIONE: "_qs};
    // filtro must be 0, 1 or 2, as it indexes the arrays unchecked; the fourth filter, the article
    // mask, gets its caption in PreparaIntestazione.
    if (k == CategorieClienti || k == CategoriaProdotto)
        return clienti[filtro];
    if (k == Prodotti || k == AgenteProdotto)
        return gruppi[filtro];
    // Mensile and Agenti end here, together with any value not tested above.
    return zone[filtro];
}

}  // namespace

Statistiche::Statistiche(Stato& stato, const Selezioni& selezioni, Uscita& uscita, Assegnazioni* assegnazioni)
    : s(stato), sel(selezioni), out(uscita), ass(assegnazioni)
{
    // Each buffer starts as an empty record of its type, because later code lays a Record over it
    // before anything has been read, as ControllaCausale does with RecCaum and LeggiCliFor with
    // RecAnagra.
    RecMovmag = rec::Record(M::type).image();
    RecAngart = rec::Record(A::type).image();
    RecAnagra = rec::Record(N::type).image();
    RecClifor = rec::Record(C::type).image();
    RecGrpClFr = rec::Record(G::type).image();
    RecCaum = rec::Record(K::type).image();
}

// The rule comes back as built, not widened: for Mensile it has 123 characters, while the
// heading's copy is extended to 132.
QString RigaRegola(int16_t statistica, bool descrizioni)
{
    return bloccoColonne(statistica, descrizioni).r6;
}

// --- heading and pages ---------------------------------------------------------------------------

void Statistiche::PreparaIntestazione(const QString& azienda)
{
    auto& T = s.TestataStampa;
    // This row of asterisks stays only when tstampa is outside 0 to 5; otherwise the statistic's
    // own rule replaces it below.
    T[10] = QString(132, u'*');
    T[1] = QString(132, u'=');
    const int16_t k = sel.tstampa;
    if (k >= 0 && k <= 5) {
        // A missing company record gives a blank name, so the page number still has its columns.
        T[2] = kTitoli[k] + vb::padCut(azienda, 40) + u"         Foglio n. 0000 ==="_qs;
        T[3] = QString(132, u'=');
        T[4] = (k == CategoriaProdotto ? u"Anno in corso  Dal: "_qs : u"Anno in corso: Dal: "_qs) + sel.TData[0] +
               u" Al: "_qs + sel.TDataF[0] + u" Anno Precedente Dal: "_qs + sel.TData[1] + u" Al: "_qs +
               sel.TDataF[1] + u" - Deposito:"_qs + sel.Deposito + u" - "_qs;
        T[5] = u"Fatturato Totale"_qs;
        // The three filters are joined only to learn whether one of them is filled. A filter of
        // blanks counts as filled, since nothing is trimmed here.
        if (!(sel.Filtro[0] + sel.Filtro[1] + sel.Filtro[2]).isEmpty()) {
            T[5] = u"Fatturato "_qs;
            for (int f = 0; f < 3; ++f) {
                if (sel.Filtro[f].isEmpty())
                    continue;
                // Four asterisks in the first filter get no caption in the two category
                // statistics. They still count as a filled filter above, so if they stand alone
                // the line reads "Fatturato " and not "Fatturato Totale".
                if (f == 0 && (k == CategorieClienti || k == CategoriaProdotto) && sel.Filtro[0] == u"****"_qs)
                    continue;
                T[5] += didascaliaFiltro(k, f) + sel.Filtro[f];
            }
        }
        const Blocco b = bloccoColonne(k, sel.StampaDesArt);
        T[6] = b.r6;
        T[7] = b.r7;
        T[8] = b.r8;
        T[9] = b.r9;
        // The rule is kept a second time because entry 10 is also what regola() prints between
        // rows and what NuovaPagina puts at the foot of a printed page.
        T[10] = b.r6;
    }
    // A mask of 13 asterisks means no selection by article code, so only another value is
    // reported.
    if (sel.Filtro[3] != kMascheraArticolo)
        T[5] += u" Selezione su codice: "_qs + sel.Filtro[3];
    if (sel.DaUltima)
        T[5] += u" Situazione all'ultima elaborazione"_qs;
    // Rows 6 to 10 are brought to 132 columns: filled up to 131, with dashes for the two rules and
    // blanks for the captions, then closed by a bar. The Mensile rule of 123 characters gets 8
    // dashes and the bar. Rows already 131 or longer stay as they are, such as the 132 columns of
    // AgenteProdotto with descriptions.
    for (int i = 6; i <= 10; ++i) {
        if (T[i].size() < 131) {
            const QChar riempi = (i == 6 || i == 10) ? u'-' : u' ';
            T[i] = T[i] + QString(131 - T[i].size(), riempi) + u'|';
        }
    }
}

// Closes the page in progress if there is one on the printer, writes the top margin and the
// heading, and sets Cr to the lines left for the body. PreparaIntestazione must have filled
// TestataStampa before. scrivi and scriviLinea call this when the page is full.
void Statistiche::NuovaPagina()
{
    auto& T = s.TestataStampa;
    ++s.npag;
    // Keeps the last four digits: page 7 gives "0007", and page 10000 would give "0000".
    const QString pagina = (u"0000"_qs + QString::number(s.npag)).right(4);
    // Guarantees that columns 124 to 127 exist before they are overwritten, even if the title line
    // was not prepared.
    if (T[2].size() < 128)
        T[2] = T[2].leftJustified(128, u' ');
    T[2].replace(124, 4, pagina);
    // Primst is not yet 1 at the first page, which therefore gets neither a closing rule nor a
    // page break before it. On an output other than the printer the pages simply follow one
    // another.
    if (s.Primst == 1 && out.stampante()) {
        // output_riga takes a modifiable reference, so it is given a copy; otherwise a change made
        // there would show in the headings of the following pages.
        QString regola = T[10];
        out.output_riga(regola);
        out.nuovaPagina();
    } else {
        s.Primst = 1;
    }
    for (int i = 0; i < out.MargineAlto; ++i) {
        QString vuota;
        out.output_riga(vuota);
    }
    int scritte = 0;
    for (int i = 1; i <= 10; ++i) {
        // An empty heading line is neither written nor counted, which leaves its place to the
        // body.
        if (T[i].isEmpty())
            continue;
        QString riga = T[i];
        out.output_riga(riga);
        ++scritte;
    }
    // With 66 lines, ten heading lines and no margins, Cr becomes 66 - 10 - 4 = 52. The closing
    // rule written above does not lower Cr, so it takes its place from the four lines held back.
    s.Cr = int16_t(out.LunghezzaPagina - scritte - out.MargineAlto - out.MargineBasso - 4);
}

// Ends the report on the current page: a row of asterisks, then "***" stepping two columns to the
// right on each line until Cr falls to 1. With Cr at 5 that makes four lines, indented by 1, 3, 5
// and 7 blanks. Nothing here goes through scrivi, so no new page is started.
void Statistiche::FineStampa()
{
    QString asterischi(132, u'*');
    out.output_riga(asterischi);
    int i = 0;
    while (s.Cr >= 2) {
        ++i;
        QString riga = QString(2 * i - 1, u' ') + u"***"_qs;
        out.output_riga(riga);
        --s.Cr;
    }
    if (out.stampante())
        out.nuovaPagina();
}

// Cr is lowered before writing, and a negative value means that the page is full. As Cr starts at
// 0 in Stato, the first line of a run opens the first page by itself. The second decrement counts
// this line on the new page, whose Cr NuovaPagina has just set: from 52 it goes to 51, and the
// 53rd line opens the next page.
void Statistiche::scrivi(QString riga)
{
    --s.Cr;
    if (s.Cr < 0) {
        NuovaPagina();
        --s.Cr;
    }
    out.output_riga(riga);
}

// Must count lines exactly as scrivi does. linea_ itself is handed over, without a copy, and
// NuovaPagina does not touch it, so the pending line survives a page change.
void Statistiche::scriviLinea()
{
    --s.Cr;
    if (s.Cr < 0) {
        NuovaPagina();
        --s.Cr;
    }
    out.output_riga(linea_);
}

void Statistiche::regola()
{
    scrivi(s.TestataStampa[10]);
}

// --- causal and records --------------------------------------------------------------------------

EsitoCausale Statistiche::ControllaCausale(const QString& causale, int16_t& tipo)
{
    // The key in the common table is made of the prefix "CM ", the causal and seven blanks for the
    // rest of the code.
    rec::Record r(K::type, RecCaum);
    r.set(K::CodTabella, u"CM "_qs);
    r.set(K::CodCaum, causale);
    r.set(K::CodiceTabResto, QString(7, u' '));
    RecCaum = r.image();
    const auto letta_ = causali_.constFind(causale);
    if (letta_ != causali_.constEnd()) {
        RecCaum = *letta_;
    } else {
        // Only a successful read is stored, so the test below can use presence in causali_ as
        // "found", whether the record came from the cache or from this read.
        host::LetturaEqRec32(s.handle, F::TABCOM, 1, RecCaum, 0);
        if (host::SpGetErcode() == 0)
            causali_.insert(causale, RecCaum);
    }
    if (!causali_.contains(causale)) {
        // A silent scan cannot ask the user. It raises daRifare_ so that the movements are read
        // again by documents, where the question can be put; the result returned here only drops
        // this movement.
        if (muta_) {
            daRifare_ = true;
            return EsitoCausale::Scarta;
        }
        ui::beep();
        const ui::Answer a = ui::messageBox(u"Attenzione, la Causale "_qs + causale +
                                                u" non esiste; il movimento verra' scartato\r\nVuoi Continuare ?"_qs,
                                            u"Causale Mancante"_qs, ui::Buttons::YesNo, ui::Icon::None);
        s.DesCau.clear();
        tipo = 0;
        // Only an explicit No stops the run; any other answer drops the movement and goes on.
        return a == ui::Answer::No ? EsitoCausale::Interrompi : EsitoCausale::Scarta;
    }
    const rec::Record letta(K::type, RecCaum);
    s.DesCau = letta.get(K::DescrCausale);
    tipo = int16_t(val(letta.get(K::SegnoCausale)));
    s.Controparte = int16_t(val(letta.get(K::Controp)));
    // The two commitment flags are the characters at positions 13 and 14 counted from 0, the 14th
    // and 15th of the field. When the text is shorter, mid gives an empty string and not an error.
    const QString op = letta.get(K::FlagProgressivi);
    s.OpQtIm = int16_t(val(op.mid(13, 1)));
    s.OpVlIm = int16_t(val(op.mid(14, 1)));
    return EsitoCausale::Trovata;
}

bool Statistiche::leggiArticolo(const QString& codice)
{
    rec::Record r(A::type, RecAngart);
    r.set(A::InizioRec, u" "_qs);
    r.set(A::CodArt, codice);
    // The cache key is the code as read back from the field, not as passed in, so codes that the
    // field holds alike share one entry.
    const Letto letto = leggi(articoli_, F::ANGART, r.get(A::CodArt), r.image());
    if (letto.trovato) {
        RecAngart = letto.immagine;
    } else {
        // A missing article leaves nothing of the one read before.
        rec::Record vuoto(A::type);
        vuoto.set(A::CodArt, codice);
        RecAngart = vuoto.image();
    }
    return letto.trovato;
}

// Looks in the cache first, then reads through the file's own look-up or directly from the host.
// Misses are cached too, so an absent record is sought once for as long as the cache lasts. The
// key does not name the file, so each file needs its own cache. The result is returned by value,
// which keeps it valid when later insertions move the entries.
Statistiche::Letto Statistiche::leggi(QHash<QString, Letto>& cache, int16_t file, const QString& chiave,
                                      const QByteArray& richiesta)
{
    const auto trovato = cache.constFind(chiave);
    if (trovato != cache.constEnd())
        return *trovato;
    Letto letto{richiesta, false};
    LettureAnagrafe* lettore = file == F::ANGART ? &lettureArticoli_
                               : file == F::ANAGRA ? &lettureAnagrafe_
                               : file == F::CLIFOR ? &lettureClienti_
                                                   : nullptr;
    // The look-ups serve only once the scan has started them; before that, and for a file without
    // one, the record is read by key from the host.
    if (lettore && lettore->iniziata()) {
        letto.trovato = lettore->leggi(richiesta, letto.immagine);
    } else {
        host::LetturaEqRec32(s.handle, file, 1, letto.immagine, 0);
        letto.trovato = host::SpGetErcode() == 0;
    }
    // A failed read may have left something else in the buffer. Restoring the request lets callers
    // use immagine as a record even when trovato is false.
    if (!letto.trovato)
        letto.immagine = richiesta;
    cache.insert(chiave, letto);
    return letto;
}

// The request is built on an empty record, so an unknown code gives the name field of an empty
// record and not that of the customer read before. RecAnagra is replaced in either case.
QString Statistiche::nomeAnagrafe(const QString& codice)
{
    rec::Record r(N::type);
    r.set(N::CodClienteAna, codice);
    RecAnagra = leggi(anagrafiche_, F::ANAGRA, codice, r.image()).immagine;
    return rec::Record(N::type, RecAnagra).get(N::RagioneSociale);
}

// Not cached: each call reads the host again. After a failed read the request is put back, so the
// description is that of an empty record.
QString Statistiche::descrizioneGruppo(const QString& codice)
{
    rec::Record r(G::type);
    r.set(G::CodGruppoClFo, codice);
    RecGrpClFr = r.image();
    host::LetturaEqRec32(s.handle, F::GRPCLFR, 1, RecGrpClFr, 0);
    if (host::SpGetErcode() != 0)
        RecGrpClFr = r.image();
    return rec::Record(G::type, RecGrpClFr).get(G::DescrGruppoClFo);
}

QString Statistiche::descrizioneArticolo(const QString& codice)
{
    // The result can be ignored, because leggiArticolo leaves an empty record carrying the code
    // when the article is missing.
    leggiArticolo(codice);
    return rec::Record(A::type, RecAngart).get(A::DescrArt);
}

QString Statistiche::LeggiCliFor(const QString& codclfoc)
{
    // Laid over the last record read, so the by-key read changes only the code and leaves the
    // other fields of the request as they were.
    rec::Record r(N::type, RecAnagra);
    switch (s.TipoLettura) {
    case 0:
        r.set(N::CodClienteAna, codclfoc);
        RecAnagra = r.image();
        host::LetturaEqRec32(s.handle, F::ANAGRA, 1, RecAnagra, 0);
        break;
    case 1:
        // Reset before the read, so it returns to 0 even if the read fails. A caller walking the
        // master must set TipoLettura to 2 again before each further record.
        s.TipoLettura = 0;
        r.set(N::CodClienteAna, QString());
        RecAnagra = r.image();
        host::LetturaFirstRec32(s.handle, F::ANAGRA, 1, RecAnagra, QString(), 0, 0);
        break;
    case 2:
        s.TipoLettura = 0;
        // RecAnagra goes in just as the last read left it, without the code passed by the caller,
        // which this case ignores.
        host::LetturaNextRec32(s.handle, F::ANAGRA, RecAnagra, 1, QString(), 0, 0);
        break;
    default:
        // Returns at once because no read was made, and the error code tested below would belong
        // to an earlier one.
        return u"Cliente non presente in anagrafica"_qs;
    }
    if (host::SpGetErcode() != 0)
        return u"Cliente non presente in anagrafica"_qs;
    const rec::Record letto(N::type, RecAnagra);
    return letto.get(N::RagioneSociale) + letto.get(N::IndirizzoAna) + letto.get(N::CapAna) +
           letto.get(N::LocalitaAna) + letto.get(N::ProvinciaAna);
}

}  // namespace cellarix::velmstat
