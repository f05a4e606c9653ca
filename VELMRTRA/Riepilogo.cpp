// The section after the register lines: the summary per category and deposit (with the category
// movements a definitive print posts), or the stock control print of "Verifica".
#include "VELMRTRA/Regcom.h"

#include "platform/host/RecordManager.h"
#include "platform/host/movimenti/Movimenti.h"
#include "platform/ui/Ui.h"
#include "registers/Causali.h"
#include "registers/Unita.h"
#include "shared/codec/Cp1252.h"
#include "shared/helpers/FormattaColonna.h"
#include "shared/helpers/MessaggiValidazione.h"
#include "shared/host/Depositi.h"
#include "shared/host/LeggiAzienda.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"

namespace cellarix::velmrtra {

namespace A = rec::RecAngart;
namespace C = rec::RecConart;
namespace M = rec::RecMovmag;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Thin wrapper with defaults for plain text: type 0 and no decimals. quantita passes type 2 and
// four decimals for the numeric columns.
QString colonna(QString v, int16_t tipo, int16_t larghezza, int16_t decimali = 0)
{
    return FormattaColonna(v, tipo, larghezza, decimali);
}

// A litres column: 4 decimals, right-aligned; 0 shows as "0".
QString quantita(double v, int16_t larghezza)
{
    // Str leaves a blank where the sign of a positive number would stand, so the text is trimmed
    // before it is laid out in the column.
    return colonna(v == 0 ? QStringLiteral("0") : vb::Str(v).trimmed(), 2, larghezza, 4);
}

// The litres as the movement row's quantity writes them.
QString testoQuantita(double litri)
{
    // The text is returned uncut on purpose: StampaTotaliCategorie checks its full length against
    // the 15 characters of the field, and PostaMovimentoCategoria writes the same text. Both must
    // go on using this function, or the check would be made on something other than what is
    // stored.
    return vb::Str(litri).trimmed();
}

// The balance in units of an article's accounting record.
double Saldo(const rec::Record& c)
{
    // Opening balance plus the three kinds of loads, minus the three kinds of unloads: 100 + 20 +
    // 5 + 0 - 30 - 0 - 5 gives 90. CaricaEsistenzaArticoli still turns an article's result into
    // litres, while StampaTotaliCategorie takes a category's result as litres directly.
    return c.get(C::GiacenzaIniziale) + c.get(C::CarichiFornitore) + c.get(C::CarichiInterni) +
           c.get(C::AltriCarichi) - c.get(C::ScarichiVendita) - c.get(C::ScarichiInterni) - c.get(C::AltriScarichi);
}

// The article's accounting record of a deposit, read without lock; the record manager's code.
int16_t LeggiConart(qintptr h, const QString& deposito, const QString& codArt, rec::Record& c)
{
    // The whole key is set again on each call because callers reuse one record for many reads.
    // After a read that did not succeed they take the balance as 0 and do not look at the record's
    // figures.
    c.set(C::InizioRec, u" ");
    c.set(C::CodDep, deposito);
    c.set(C::CodArt, codArt);
    c.set(C::ChiaveAgg, u"000000");
    host::LetturaEqRec32(h, 4, 1, c.image(), 0);
    return host::SpGetErcode();
}

// Text into the movement row at a fixed offset, its width filled with blanks.
void poni(QByteArray& riga, int offset, int larghezza, const QString& testo)
{
    // The text is cut or filled to exactly the field's width, and Windows-1252 uses one byte per
    // character, so the replacement keeps the row's length and the fields after it stay at their
    // offsets.
    QByteArray b = cp1252::encode(vb::padCut(testo, larghezza));
    riga.replace(offset, larghezza, b);
}

}  // namespace

// Walks the article file in key order and, for an article with a known category and format, reads
// its accounting record in each deposit and adds the stock in litres to LitriCarico. In a
// verification the summary then prints that table as the figure taken from the articles.
void Regcom::CaricaEsistenzaArticoli(const Selezioni& s)
{
    rec::Record art(A::type);
    rec::Record conart(C::type);
    host::LetturaFirstRec32(handle, 1, 1, art.image(), QString(), 0, 0);
    // The loop tests the code of the latest read, and LeggiConart changes that code too. The read
    // of the next article must therefore stay the last one in the body.
    while (host::SpGetErcode() == host::ErcodeFatto) {
        const QString cat = art.get(A::CodCategoria);
        const float capacita = art.get(A::Capacita);
        // Articles of goods group "TV", those without a category code and those with no capacity
        // are not looked up, as they give no litres for a category.
        const QString trovata = art.get(A::GruppoMerc) != QLatin1String("TV") && !cat.trimmed().isEmpty() &&
                                        capacita != 0
                                    ? tabelle.CercaCatVino(cat)
                                    : QString();
        const int16_t categoria = registri::PosizioneCategoria(trovata);
        const int16_t formato = categoria > 0 ? tabelle.CercaFormato(capacita) : 0;
        // Positions count from 1 and 0 stands for not found, which is why the capacity is taken
        // below at formato - 1.
        if (categoria > 0 && formato > 0) {
            // With a single deposit chosen, NDepositi has to be 1: each turn would read CodDepSel
            // again and add the same stock to column 0.
            for (int c = 0; c < NDepositi; ++c) {
                QString deposito = CodDepSel;
                if (s.TuttiIDepositi) {
                    deposito = s.Depositi.value(c).left(3);
                    if (opzioni.DepEsclusi.contains(deposito))
                        continue;
                    // The column is the deposit's place in the list, excluded deposits included.
                    // They leave their column unfilled instead of shifting the later ones, and
                    // StampaTotaliCategorie counts the same way.
                    IndDeposito = c;
                } else {
                    IndDeposito = 0;
                }
                const int16_t esito = LeggiConart(handle, deposito, art.get(A::CodArt), conart);
                // A code from ErcodeChiaveInesistente upwards means the article has no record in
                // this deposit and counts as zero stock. Other failures end the loading after the
                // message.
                if (esito != host::ErcodeFatto && esito < host::ErcodeChiaveInesistente) {
                    ui::messageBox(QStringLiteral("Errore nella lettura dei Dati Contabili dell' Articolo ") +
                                       vb::padCut(art.get(A::CodArt), 13),
                                   titolo, ui::Buttons::OK, ui::Icon::Information);
                    return;
                }
                // Units become litres through the capacity of the format found: 120 units of a
                // 0.75 format add 90 litres.
                const double unita = esito == host::ErcodeFatto ? registri::CalcolaQta(Saldo(conart)) : 0;
                aggiungiLitri(LitriCarico, categoria, unita * double(tabelle.CapFormati.value(formato - 1)));
            }
        }
        // The category reads above moved nothing in ANGART: the scan goes on from this article.
        host::LetturaNextRec32(handle, 1, art.image(), 1, QString(), 0, 0);
    }
}

// Works on the litres already gathered in LitriCarico and LitriScarico, so the scan, and for a
// verification CaricaEsistenzaArticoli, must have run before. It sets the headings, then goes
// through the categories and their deposits, printing, checking and, in a definitive print,
// posting as it goes.
void Regcom::StampaTotaliCategorie(const Selezioni& s)
{
    const bool verifica = s.Tstampa == 2;
    const bool definitiva = s.Tstampa == 1;
    // With this option the deposits get no lines of their own: their litres are summed into the
    // column after the last deposit and printed as one line per category.
    const bool totale = s.TuttiIDepositi && opzioni.StampaTotaliCategorie;

    // B. Headings.
    pagina.nuovaSezione();
    // The heading lines are assigned by index from 0 to 7, so the list must already hold at least
    // eight entries.
    QStringList& t = pagina.RigheTestata;
    const QString azienda = vb::padCut(LeggiAzienda(handle), 40);
    QString parteDeposito;
    if (!s.TuttiIDepositi) {
        parteDeposito = s.DepositoScelto + QStringLiteral(" - ");
    } else {
        parteDeposito = QStringLiteral(" Tutti - ");
        if (!opzioni.DepEsclusi.isEmpty()) {
            parteDeposito += QStringLiteral(" Esclusi Dep. ");
            for (const QString& d : opzioni.DepEsclusi)
                parteDeposito += d + QLatin1Char('-');
        }
    }
    t[0] = QString(132, u'=');
    t[2] = t[0];
    if (verifica) {
        // The line is 132 characters long, 65 + 40 + 27, with "0000" at columns 125 to 128 as in
        // TitoloRegistro. This holds only because the company name was brought to exactly 40
        // characters.
        t[1] = QStringLiteral("===  STAMPA DI CONTROLLO ESISTENZA SU CATEGORIE        Societa': ") + azienda +
               QStringLiteral("         Foglio n. 0000 ===");
        t[3] = QStringLiteral("     Situazione al: ") + s.TDataF + QStringLiteral(" -  Deposito:") + parteDeposito;
        // The widths 13, 30, 3, four times 16 and 14, with eight bars, make 132 characters. They
        // must match the widths used for the verification line in riga below.
        t[4] = QStringLiteral("-------------|------------------------------|---|----------------|----------------|"
                              "----------------|----------------|--------------|");
        t[5] = QStringLiteral("Cod.Categoria|Descrizione Categoria         |Dep|Da Articoli Mag.|Da Categoria    |"
                              "Da Mov.Magazzino|Tot.Categ+Movim.|Differenza    |");
        t[6] = QStringLiteral("             |                              |   |     (1)        |      (2)       |"
                              "       (3)      |  (4)=(2)+(3)   |   (5)=(1)-(4)|");
    } else {
        t[1] = TitoloRegistro(azienda, s.Solo_Intra);
        // Stays empty when the run is not definitive and RiStampa is other than "NO".
        QString tipo;
        if (definitiva)
            tipo = QStringLiteral("STAMPA DEFINITIVA");
        else if (opzioni.RiStampa == QLatin1String("NO"))
            tipo = s.Solo_Intra ? QStringLiteral("(Art.37 del D.L.vo 26/10/1995 n. 504)")
                                : QStringLiteral("STAMPA DI PROVA  ");
        t[3] = QStringLiteral("     Da Data: ") + s.TData + QStringLiteral("     A data: ") + s.TDataF +
               QStringLiteral("  R I E P I L O G O  -  Deposito:") + parteDeposito + tipo;
        // Here the widths are 13, 36, 4 and four times 18, with seven bars, again 132 characters.
        // The other branch of riga must keep to them.
        t[4] = QStringLiteral("-------------|------------------------------------|----|------------------|"
                              "------------------|------------------|------------------|");
        // An intra-community run takes no previous balance, so its fourth heading is blank and the
        // last column is a difference instead of a new stock.
        t[5] = s.Solo_Intra ? QStringLiteral("Cod.Categoria|Descrizione della Categoria         |Dep.|           "
                                             "       | Totale Carico    | Totale Scarico   | Differenza       |")
                            : QStringLiteral("Cod.Categoria|Descrizione della Categoria         |Dep.| Saldo "
                                             "Precedente | Totale Carico    | Totale Scarico   | Nuova Giacenza   |");
        t[6] = QStringLiteral("             |                                    |    |                  |         "
                              "         |                  |                  |");
    }
    t[7] = t[4];

    // The category as the boxes name it: its code, and its deposit when the line or movement has one.
    const auto nomeCategoria = [](const QString& codice, const QString& deposito) {
        return QStringLiteral("La categoria ") + codice.trimmed() +
               (deposito.isEmpty() ? QStringLiteral(", totale dei depositi")
                                   : QStringLiteral(", deposito ") + deposito);
    };

    // D. One line of the section; false when a definitive print stops at a value its column cannot hold.
    const auto riga = [&](int k, const QString& deposito, double precedente) {
        // The figures come from column IndDeposito, which the caller must set first; the deposito
        // argument is only the text shown. Row k counts from 1, while CatVin counts from 0.
        const double carico = LitriCarico[k][IndDeposito];
        const double scarico = LitriScarico[k][IndDeposito];
        // A category with nothing to show gets no line, yet the answer is true, because false
        // makes the caller leave the whole section.
        if (precedente == 0 && carico == 0 && scarico == 0)
            return true;
        const QString& voce = tabelle.CatVin.at(k - 1);
        QString l;
        if (verifica) {
            // In a verification carico holds the stock worked out from the articles and scarico
            // the litres from the movements. With 500 from articles, 520 from the category and -10
            // from movements, the fourth figure is 510 and the difference -10.
            l = colonna(voce.left(13), 0, 13) + u'|' + colonna(voce.mid(13, 30), 0, 30) + u'|' +
                colonna(deposito, 0, 3) + u'|' + quantita(carico, 16) + u'|' + quantita(precedente, 16) + u'|' +
                quantita(scarico, 16) + u'|' + quantita(precedente + scarico, 16) + u'|' +
                quantita(carico - (precedente + scarico), 14) + u'|';
        } else {
            l = colonna(voce.left(13), 0, 13) + u'|' + colonna(voce.mid(13, 30), 0, 36) + u'|' +
                colonna(deposito, 0, 4) + u'|';
            // The last figure is previous balance plus loads minus unloads: 1000 + 200 - 350 gives
            // 850. In an intra-community run the first term is 0, so the same movements give -150.
            const std::pair<QStringView, double> colonne[] = {{u"Saldo Precedente", precedente},
                                                              {u"Totale Carico", carico},
                                                              {u"Totale Scarico", scarico},
                                                              {s.Solo_Intra ? u"Differenza" : u"Nuova Giacenza",
                                                               precedente + carico - scarico}};
            for (const auto& [nome, valore] : colonne) {
                const QString fatta = quantita(valore, 18);
                // The check comes before the line is sent to the page, so a line refused here is
                // not printed in part.
                if (!capienza.stampa(fatta, valore, {nome, 18}, [&] { return nomeCategoria(voce.left(13), deposito); }))
                    return false;
                l += fatta + u'|';
            }
        }
        pagina.scrivi(l);
        return true;
    };

    // C. Category loop.
    QByteArray rigaMov(400, '\0');
    rec::Record cat(A::type);
    rec::Record conart(C::type);
    for (int k = 1; k <= tabelle.PCatVin(); ++k) {
        const QString codCat = tabelle.CatVin.at(k - 1).left(13);
        double somma = 0;
        // A category is itself a record of the article file, with its code as article code. The
        // record read here also supplies the descriptions, unit of measure and VAT code of the
        // posted movements.
        cat.set(A::InizioRec, u" ");
        cat.set(A::CodArt, codCat);
        host::LetturaEqRec32(handle, 1, 1, cat.image(), 0);
        // When the category cannot be read its deposits are skipped: they give no line, no posting
        // and nothing for the total.
        if (host::SpGetErcode() != host::ErcodeFatto) {
            ui::messageBox(QStringLiteral("Errore nella lettura della Categoria ") + codCat, titolo, ui::Buttons::OK,
                           ui::Icon::Information);
        } else {
            for (int c = 0; c < NDepositi; ++c) {
                IndDeposito = s.TuttiIDepositi ? c : 0;
                const QString deposito = s.TuttiIDepositi ? s.Depositi.value(c).left(3) : CodDepSel;
                const int16_t esito = LeggiConart(handle, deposito, codCat, conart);
                // Unlike in CaricaEsistenzaArticoli, a failed read here skips only this deposit
                // and the section goes on.
                if (esito != host::ErcodeFatto && esito < host::ErcodeChiaveInesistente) {
                    ui::messageBox(QStringLiteral("Errore nella lettura dei Dati Contabili della Categoria ") + codCat,
                                   titolo, ui::Buttons::OK, ui::Icon::Information);
                    continue;
                }
                // The previous balance is 0 for a category without a record in the deposit, for a
                // reprint and for an intra-community run.
                const double precedente =
                    esito == host::ErcodeFatto && opzioni.RiStampa == QLatin1String("NO") && !s.Solo_Intra
                        ? Saldo(conart)
                        : 0;
                if (!(s.TuttiIDepositi && opzioni.DepEsclusi.contains(deposito))) {
                    if (totale) {
                        LitriCarico[k][NDepositi] += LitriCarico[k][c];
                        LitriScarico[k][NDepositi] += LitriScarico[k][c];
                        somma += precedente;
                    } else if (!riga(k, deposito, precedente)) {
                        return;
                    }
                }
                // The litres a definitive print posts must fit the movement's quantity: cut, they
                // would be stored as another number. A test print says so as well.
                if (!verifica) {
                    // Loads go under causal 261 and unloads under 262. Both are checked before
                    // either is posted, so a value that does not fit stops the section without
                    // leaving this deposit with only one of its two movements.
                    for (const auto& [causale, litri] : {std::pair{"261", LitriCarico[k][IndDeposito]},
                                                         std::pair{"262", LitriScarico[k][IndDeposito]}}) {
                        const QString nome = QStringLiteral("quantità del movimento ") + QLatin1String(causale);
                        if (litri != 0 && !capienza.memorizza(testoQuantita(litri), litri, {nome, 15, true},
                                                              [&] { return nomeCategoria(codCat, deposito); }))
                            return;
                    }
                }
                // E. After a failed posting nothing more is posted: the run is reported as incomplete.
                if (definitiva && !DefinitivaIncompleta) {
                    const double carico = LitriCarico[k][IndDeposito];
                    const double scarico = LitriScarico[k][IndDeposito];
                    // The result is not needed here: a store failure is known by
                    // DefinitivaIncompleta, while a refused 261 leaves the flag as it was and the
                    // 262 is still tried. Zero litres make no movement.
                    if (carico != 0)
                        PostaMovimentoCategoria(rigaMov, deposito, codCat, QStringLiteral("261"), carico, cat);
                    if (scarico != 0 && !DefinitivaIncompleta)
                        PostaMovimentoCategoria(rigaMov, deposito, codCat, QStringLiteral("262"), scarico, cat);
                }
            }
        }
        if (totale && NDepositi < kColonneDeposito) {
            // riga reads its column from IndDeposito, so it is moved to the total's column. The
            // empty deposit leaves that column blank and makes the boxes speak of the total of the
            // deposits.
            IndDeposito = NDepositi;
            if (!riga(k, QString(), somma))
                return;
        }
    }
}

// Fills the fixed-width row, has the library validate and write it, then reads the new movement
// back to mark it as printed. True means written and marked; false covers both a refusal and a
// failure, and only a failure sets DefinitivaIncompleta.
bool Regcom::PostaMovimentoCategoria(QByteArray& r, const QString& deposito, const QString& categoria,
                                     const QString& causale, double litri, const rec::Record& angart)
{
    // E1. The row keeps what the library wrote into it for the movement before.
    poni(r, 0, 3, deposito);
    poni(r, 3, 13, categoria);
    poni(r, 16, 8, UltimaData);
    poni(r, 24, 3, causale);
    // This number and the "C" after it are set again as NumDoc and TipoDocMov when the movement is
    // read back. A change here has to be made there too, or the read would not find it.
    poni(r, 27, 6, QStringLiteral("999999"));
    poni(r, 33, 1, QStringLiteral("C"));
    poni(r, 34, 15, testoQuantita(litri).left(15));
    poni(r, 49, 15, QStringLiteral("0"));
    poni(r, 64, 1, QStringLiteral("1"));
    poni(r, 65, 6, QStringLiteral("000000"));
    poni(r, 71, 6, QString());
    poni(r, 77, 3, QStringLiteral("111"));
    poni(r, 80, 4, QString());
    poni(r, 84, 30, angart.get(A::DescrArt));
    poni(r, 114, 30, angart.get(A::DescrArt2));
    poni(r, 144, 1, QString());
    poni(r, 145, 6, QStringLiteral("000000"));
    poni(r, 151, 8, UltimaData);
    poni(r, 159, 1, QStringLiteral("1"));
    poni(r, 160, 5, QString());
    poni(r, 165, 2, angart.get(A::UnMisPrinc));
    poni(r, 167, 8, QStringLiteral("1"));
    poni(r, 175, 36, QString());
    poni(r, 211, 3, angart.get(A::CodIvaArt));
    poni(r, 214, 19, QString());
    // Repeats the 15 bytes at offset 49, so it must come after the line that fills them.
    r.replace(312, 15, r.mid(49, 15));
    poni(r, 327, 12, QStringLiteral("1"));
    poni(r, 339, 2, QString());
    poni(r, 350, 20, QString());
    poni(r, 370, 17, QString());

    // E2, E3.
    QByteArray esiti = QByteArray(100, '0') + QByteArray(1, '\0');
    const int16_t convalida = host::ExS_ValidateRMov(handle, r, esiti, 1);
    MessaggiValidazione messaggi;
    messaggi.CaricaMessaggiValidazione();
    const QString rifiuto = QStringLiteral("Non e' stato possibile creare il movimento con la causale ") + causale +
                            QStringLiteral(" per la Categoria ") + cp1252::decode(r.mid(3, 13));
    // Returns false so that the caller can report and leave in one statement. The flag it sets
    // keeps StampaTotaliCategorie from posting anything more.
    const auto fallito = [&](const QString& testo) {
        DefinitivaIncompleta = true;
        ui::beep();
        ui::messageBox(testo, titolo, ui::Buttons::OK, ui::Icon::Information);
        return false;
    };
    // The text is composed when called, not here, so it reflects the outcomes of the latest
    // library call. Without a specific message the general sentence stands alone.
    const auto motivi = [&] {
        const QString m = messaggi.ComponiMessaggiValidazione(0, 31, QString::fromLatin1(esiti));
        return m.isEmpty() ? rifiuto : rifiuto + kCrLf + m;
    };
    // A movement the library's checks refuse is reported and left out; the run goes on and stores
    // the deposit's progressives. Only a store that fails stops the run.
    const auto rifiutato = [&] {
        ui::beep();
        ui::messageBox(motivi(), titolo, ui::Buttons::OK, ui::Icon::Information);
        return false;
    };
    if (convalida != host::EsitoMovFatto)
        return rifiutato();
    // E4.
    const QString avvisi = messaggi.ComponiMessaggiValidazione(34, 44, QString::fromLatin1(esiti));
    if (!avvisi.isEmpty())
        ui::messageBox(avvisi, QStringLiteral(" Warnings"), ui::Buttons::OK, ui::Icon::Information);
    const int16_t registrato = host::ExS_ToRMov(handle, r, esiti, 1, 0, 0);
    // An incorrect field or a missing code found at writing counts as a refusal, just as in
    // validation. Any other unsuccessful code is treated as a failure of the store.
    if (registrato == host::EsitoMovCampoErrato || registrato == host::EsitoMovCodiceMancante)
        return rifiutato();
    if (registrato != host::EsitoMovFatto)
        return fallito(motivi());
    registri::PuntoDiArresto("registrazione");

    // E5. The movement just written, by the row reference the library gave it.
    rec::Record mov(M::type);
    mov.set(M::InizioRec, u" ");
    mov.set(M::CodDep, deposito);
    mov.set(M::ProgrMov, u"000000");
    mov.set(M::CodArt, categoria);
    mov.set(M::DataReg, UltimaData);
    mov.set(M::DataDocMov, UltimaData);
    mov.set(M::TipoDocMov, u"C");
    mov.set(M::NumDoc, u"999999");
    // The row reference is brought to five digits by prefixing zeros and keeping the last five
    // characters: 42 becomes "0000042" and then "00042".
    mov.set(M::RigaMov, (QStringLiteral("00000") + QString::number(LeggiParametroPAZ(handle))).right(5));
    const QString nonMarcato = QStringLiteral("Il movimento con la causale ") + causale +
                               QStringLiteral(" per la Categoria ") + categoria +
                               QStringLiteral(" è stato creato ma non è stato possibile marcarlo come stampato");
    // This read takes the lock, as the record is about to be rewritten. UnlockRec below runs
    // before the result is tested, so the lock is released after a failed rewrite too.
    host::LetturaEqRec32(handle, 8, 1, mov.image(), 1);
    if (host::SpGetErcode() != host::ErcodeFatto)
        return fallito(nonMarcato);
    // Eight characters, with the register's mark at the 1-based position PosInd, which must lie
    // between 1 and 8. With PosInd 7 and the article cards option at "SI" the result is "SNN   c
    // ".
    QString flag = QStringLiteral(" NN     ");
    if (opzioni.FleggaSchedeArticoli == QLatin1String("SI"))
        flag[0] = u'S';
    flag[PosInd - 1] = u'c';
    mov.set(M::FlagRegistri, flag);
    const bool riscritto = host::RiscritturaRec32(handle, 8, mov.image()) == 1;
    host::UnlockRec(handle, 8, mov.image(), 1);
    // The movement is already in the store and stays there, so the message says it was created but
    // could not be marked.
    if (!riscritto)
        return fallito(nonMarcato);
    return true;
}

}  // namespace cellarix::velmrtra
