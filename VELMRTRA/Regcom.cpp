#include "VELMRTRA/Regcom.h"

#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "registers/Causali.h"
#include "registers/Progressivi.h"
#include "shared/helpers/FormattaColonna.h"
#include "shared/host/LeggiAzienda.h"
#include "shared/output/DispositivoUscita.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"

#include <cmath>
#include <stdexcept>

namespace cellarix::velmrtra {

namespace A = rec::RecAngart;
namespace M = rec::RecMovmag;

namespace {

const QString kRigaTratti = QStringLiteral(
    "------|--------|--------|------------------------------|------------|------------|------------------|------------------------------|");
const QString kTrattiIntra = QStringLiteral(
    "------|--------|--------|------------------------------|--------------|----------|-------|-------------------------------------|---|");

double valore(const QString& t)
{
    try {
        return vb::Val(t);
    } catch (const std::overflow_error&) {
        return 0;
    }
}

QString colonna(QString v, int16_t tipo, int16_t larghezza, int16_t decimali = 0)
{
    return FormattaColonna(v, tipo, larghezza, decimali);
}

// A date AAAAMMGG as GG/MM/AA.
QString dataBreve(const QString& aaaammgg)
{
    return colonna(aaaammgg, 3, 6);
}

QString numero(double litri)
{
    return vb::Str(litri).trimmed();
}

// A line beneath a register line: its column bars, and testo over the description column.
QString rigaSotto(const QString& riga, const QString& testo)
{
    QString r = riga;
    for (QChar& c : r)
        if (c != u'|')
            c = u' ';
    r.replace(25, testo.size(), testo);
    return r;
}

}  // namespace

QString TitoloRegistro(const QString& azienda, bool intra)
{
    const QString nome = vb::padCut(azienda, 40);
    if (intra)
        return QStringLiteral("== OPERAZIONI INTRACOMUNITARIE DEI PRODOTTI SOGGETTI AD ACCISA Societa': ") + nome +
               QStringLiteral(" Foglio n. 0000 ===");
    return QStringLiteral("===  R E G I S T R O   GENERALE DI CARICO SCARICO      Societa': ") + nome +
           QStringLiteral("         Foglio n. 0000 ===");
}

Regcom::Regcom() : articolo_(A::type) {}

void Regcom::ReimpostaStampa()
{
    PMovMag = 0;
    DesCau.clear();
    TpCaus.clear();
    tabelle.svuota();
    LitriCarico.clear();
    LitriScarico.clear();
    OrdMovMag.clear();
}

void Regcom::InitCatForTap(bool intra)
{
    registri::OpzioniTabelle o;
    o.sottogruppoCat = SottogruppoCat;
    o.NCatVin = NCatVin;
    o.NFormati = NFormati;
    if (intra) {
        const qintptr h = handle;
        o.accisa = [h](const QString& codCat) {
            namespace L = rec::RecListino;
            rec::Record l(L::type);
            l.set(L::DepListino, u"000");
            l.set(L::CodArt, codCat);
            l.set(L::CodListino, u"97");
            host::LetturaEqRec32(h, 29, 1, l.image(), 0);
            return host::SpGetErcode() == host::ErcodeFatto ? l.get(L::PrezzoListino) : 0.0;
        };
    }
    tabelle.InitCatForTap(handle, o, titolo);
    articoli_.clear();
    causali_.clear();
    controparti_.clear();
    LitriCarico.assign(tabelle.PCatVin() + 1, {});
    LitriScarico.assign(tabelle.PCatVin() + 1, {});
}

bool Regcom::EsisteArticolo(const QString& codice)
{
    auto it = articoli_.constFind(codice);
    if (it == articoli_.constEnd()) {
        rec::Record a(A::type);
        a.set(A::InizioRec, u" ");
        a.set(A::CodArt, codice);
        host::LetturaEqRec32(handle, 1, 1, a.image(), 0);
        it = articoli_.insert(codice, host::SpGetErcode() == host::ErcodeFatto ? a.image() : QByteArray());
    }
    if (it->isEmpty())
        return false;
    articolo_.image() = *it;
    return true;
}

registri::Controparte Regcom::controparte(const QString& codice, const QString& tipo)
{
    const QString chiave = codice + u'|' + tipo;
    auto it = controparti_.constFind(chiave);
    if (it == controparti_.constEnd())
        it = controparti_.insert(chiave, registri::LeggiCliFor(handle, codice, tipo));
    return *it;
}

void Regcom::aggiungiLitri(std::vector<std::array<double, kColonneDeposito>>& t, int categoria, double litri)
{
    if (categoria <= 0 || categoria >= int(t.size()) || IndDeposito < 0 || IndDeposito >= kColonneDeposito)
        return;
    t[categoria][IndDeposito] += litri;
}

void Regcom::impostaIndDeposito(const Selezioni& s, const QString& deposito)
{
    if (!s.TuttiIDepositi) {
        IndDeposito = 0;
        return;
    }
    if (deposito == ultimoDeposito_)
        return;
    for (int i = 0; i < NDepositi && i < s.Depositi.size(); ++i) {
        if (s.Depositi[i].left(3) == deposito) {
            IndDeposito = i;
            break;
        }
    }
    ultimoDeposito_ = deposito;
}

bool Regcom::formatoNoto(int16_t posizione, float capacita, const QString& codArt)
{
    if (posizione != 0 || capacita == 0)
        return true;
    // A No stops the scan; the run then ends as after any stop.
    if (!registri::SegnalaFormatoSconosciuto(registri::FormatoSconosciuto::Domanda, codArt, titolo)) {
        UscitaDaStampa = QStringLiteral("s");
        return false;
    }
    return true;
}

void Regcom::costruisciTestata(const Selezioni& s)
{
    QStringList& t = pagina.RigheTestata;
    for (QString& r : t)
        r.clear();
    t[9] = QString(132, u'*');
    if (s.Tstampa == 2)
        return;
    t[0] = QString(132, u'=');
    t[2] = t[0];
    t[1] = TitoloRegistro(LeggiAzienda(handle), s.Solo_Intra);
    QString deposito;
    if (!s.TuttiIDepositi) {
        deposito = s.DepositoScelto + QStringLiteral(" - ");
    } else {
        deposito = QStringLiteral(" Tutti - ");
        if (!opzioni.DepEsclusi.isEmpty()) {
            deposito += QStringLiteral(" Esclusi Dep. ");
            for (const QString& d : opzioni.DepEsclusi)
                deposito += d + QLatin1Char('-');
        }
    }
    QString tipo;
    if (s.Tstampa == 1)
        tipo = QStringLiteral("STAMPA DEFINITIVA");
    else if (s.Solo_Intra)
        tipo = QStringLiteral("(Art.37 del D.L.vo 26/10/1995 n. 504)");
    else
        tipo = QStringLiteral("STAMPA DI PROVA  ");
    t[3] = QStringLiteral("     Da Data: ") + s.TData + QStringLiteral("     A data: ") + s.TDataF +
           QStringLiteral("   -  Deposito:") + deposito + tipo;
    if (s.Solo_Intra) {
        t[4] = kTrattiIntra;
        t[5] = QStringLiteral("Progr.|Data    |Numero  |Descrizione Categoria         |Carico/Scarico| Importo  "
                              "|Causale|Rag.Sociale Cliente/Fornitore        |Sta|");
        t[6] = QStringLiteral("Riga  |Documen.|Documen.|                              |    Litri     | Accisa   "
                              "|       |                                     |to |");
    } else {
        t[4] = kRigaTratti;
        t[5] = QStringLiteral("Progr.|Data    |Numero  |Descrizione Categoria         |   Carico   |  Scarico   "
                              "|Causale di        |Rag.Sociale Cliente/Fornitore |");
        t[6] = QStringLiteral("Riga  |Documen.|Documen.|                              |   Litri    |  Litri     "
                              "|Magazzino         |                              |");
    }
    t[7] = t[4];
}

struct Regcom::Gruppo {
    QString chiave;
    int conteggio = 0;
    double quantita = 0;
};

void Regcom::EsaminaMovMag(const Selezioni& s, const AzioniForm& form)
{
    const bool manutenzione = OKSflegga == 1;
    const bool verifica = s.Tstampa == 2;
    const bool raggruppa = !opzioni.Causale_Raggr.isEmpty();

    PMovMag = 0;
    MovMagPre = 0;
    pagina.inizia();
    OkRaggruppato = 0;
    UltimaData.clear();
    UscitaDaStampa.clear();
    ultimoDeposito_.clear();
    IndDeposito = 0;
    if (!s.Solo_Intra && !manutenzione)
        PMovMag = registri::UltimaRiga(ProgrDep);
    costruisciTestata(s);

    rec::Record mov(M::type);
    host::LetturaFirstRec32(handle, 8, 2, mov.image(), QString(), 0, 0);
    while (host::SpGetErcode() == host::ErcodeFatto) {
        [&] {
            const QString codArt = mov.get(M::CodArt);
            const QString codice = codArt.trimmed();
            const QString flag = mov.get(M::FlagRegistri).mid(PosInd - 1, 1).toUpper();
            const bool storno = mov.get(M::StornoMov) == QLatin1String("1");
            const int32_t cliFor = mov.get(M::CodClFo);
            // 1. The register's articles only.
            if (EsisteArticolo(codArt)) {
                if (articolo_.get(A::GruppoMerc).toUpper() == QLatin1String("TV") &&
                    articolo_.get(A::SottogruppoMerc).toUpper() != SottogruppoCat)
                    return;
                const QString cat = articolo_.get(A::CodCategoria);
                if (!cat.trimmed().isEmpty()) {
                    const rec::Record letto = articolo_;
                    const bool esiste = EsisteArticolo(cat);
                    const bool altra = esiste && articolo_.get(A::SottogruppoMerc).toUpper() != SottogruppoCat;
                    articolo_ = letto;
                    if (altra)
                        return;
                }
            } else if (codice == QLatin1String("-C") || codice == QLatin1String("-D")) {
                if (SottogruppoCat == QLatin1String("CAO"))
                    return;
                const registri::Causale c = causali_.ControllaCausale(handle, mov.get(M::CodCausale), storno);
                if (c.FlCausVin == QLatin1String("2"))
                    return;
            }
            // 2. Already printed.
            if (!s.Solo_Intra && !manutenzione && flag == QLatin1String("C") && opzioni.RiStampa == QLatin1String("NO"))
                return;
            // 3. Deposit.
            const QString deposito = mov.get(M::CodDep);
            if (!s.TuttiIDepositi ? deposito != CodDepSel : opzioni.DepEsclusi.contains(deposito))
                return;
            // 4.
            if (form.pannello)
                form.pannello(QStringLiteral("  Esame Movimento ") + codArt + QStringLiteral("n.doc.") +
                              mov.get(M::NumDoc) + QLatin1Char('/') + mov.get(M::TipoDocMov) + QStringLiteral(" del ") +
                              dataBreve(mov.get(M::DataDocMov)));
            // 5. Causal.
            const registri::Causale c = causali_.ControllaCausale(handle, mov.get(M::CodCausale), storno);
            DesCau = c.DesCau;
            TpCaus = QString::number(c.tipo);
            if (c.tipo == registri::CausaleInterrotta) {
                UscitaDaStampa = QStringLiteral("s");
                return;
            }
            if (c.tipo == 0 && !manutenzione)
                return;
            // 6. Intra-community: registered counterparts only.
            if (s.Solo_Intra) {
                if (cliFor < 1)
                    return;
                const registri::Controparte cp = controparte(
                    QStringLiteral("%1").arg(cliFor, 6, 10, QLatin1Char('0')), mov.get(M::IndClFo));
                if (cp.testo.left(1) == QLatin1String("0"))
                    return;
            }
            bool periodo = false;
            // 7. A movement without article.
            if (codice == QLatin1String("-C") && cliFor == 0) {
                if (verifica)
                    return;
                periodo = true;
            }
            // A maintenance run treats movements whatever their article.
            if (manutenzione)
                periodo = true;
            if (!periodo) {
                // 8.
                if (!EsisteArticolo(codArt))
                    return;
                // 9. A movement on a category itself.
                if (articolo_.get(A::GruppoMerc).toUpper() == QLatin1String("TV") && !s.Solo_Intra) {
                    if (articolo_.get(A::SottogruppoMerc).toUpper() == SottogruppoCat && flag != QLatin1String("C")) {
                        ui::beep();
                        const QString causale = mov.get(M::CodCausale);
                        const bool rettifica = causale == QLatin1String("261") || causale == QLatin1String("262");
                        QString testo = QStringLiteral("Il movimento di magazzino sottoindicato non è ammesso\r\n"
                                                       "in quanto si riferisce ad una Categoria:\r\n");
                        testo += QStringLiteral("Articolo          :") + codice + QStringLiteral("\r\n");
                        testo += QStringLiteral("Documento n.:") + mov.get(M::NumDoc) + mov.get(M::TipoDocMov) +
                                 QStringLiteral(" del ") + dataBreve(mov.get(M::DataDocMov)) + QStringLiteral("\r\n");
                        testo += QStringLiteral("Causale         : ") + causale + QLatin1Char(' ') + DesCau +
                                 QStringLiteral("\r\n");
                        testo += QStringLiteral("Prendere nota degli estremi del movimento e provvedere a\r\n");
                        testo += rettifica ? QStringLiteral("verificarne la coerenza.Il movimento verrà scartato.\r\n")
                                           : QStringLiteral("eliminarlo da Movimenti magazzino. Il movimento verrà "
                                                            "scartato.\r\n");
                        testo += QStringLiteral("\r\nProsegui nella elaborazione ?");
                        if (ui::messageBox(testo, QStringLiteral("Attenzione!"), ui::Buttons::YesNo, ui::Icon::None) ==
                            ui::Answer::No)
                            UscitaDaStampa = QStringLiteral("s");
                    }
                    return;
                }
                // 10. An ordinary article of a known category and format.
                const QString cat = articolo_.get(A::CodCategoria);
                const float capacita = articolo_.get(A::Capacita);
                if (mov.get(M::QtaMov) == 0 || cat.trimmed().isEmpty() || tabelle.CercaCatVino(cat).isEmpty() ||
                    capacita == 0)
                    return;
                const int16_t formato = tabelle.CercaFormato(capacita);
                if (formato == 0) {
                    formatoNoto(0, capacita, articolo_.get(A::CodArt));
                    return;
                }
                if (verifica) {
                    // V1-V3: the stock of the category at the last operation, whatever the date.
                    const registri::Causale cv = causali_.ControllaCausale(handle, mov.get(M::CodCausale), storno);
                    TpCaus = QString::number(cv.tipo);
                    impostaIndDeposito(s, deposito);
                    const double quantita = mov.get(M::QtaMov);
                    const double litri = valore(vb::Str(double(capacita) * registri::CalcolaQta(quantita)));
                    const int categoriaPos = registri::PosizioneCategoria(tabelle.CercaCatVino(cat));
                    if (cv.tipo == 1)
                        aggiungiLitri(LitriScarico, categoriaPos, litri);
                    else if (cv.tipo == 2)
                        aggiungiLitri(LitriScarico, categoriaPos, -litri);
                    return;
                }
            }
            // 11. Period.
            const QString dataReg = mov.get(M::DataReg);
            const double numeroData = valore(dataReg);
            if (numeroData < DataIniziale)
                ++MovMagPre;
            if (numeroData < DataIniziale || numeroData > DataFinale)
                return;
            // 12. Restrictions of the mark operations.
            if (opzioni.FleggaRegistriCantina == QLatin1String("SI") ||
                opzioni.SFleggaRegistriCantina == QLatin1String("SI")) {
                const OpzioniRegcom& o = opzioni;
                if (valore(o.TrattaRegistriCantina_NumDoc) != 0 &&
                    o.TrattaRegistriCantina_NumDoc.trimmed() != mov.get(M::NumDoc).trimmed())
                    return;
                if (!o.TrattaRegistriCantina_AlfDoc.trimmed().isEmpty() &&
                    o.TrattaRegistriCantina_AlfDoc.trimmed() != mov.get(M::TipoDocMov).trimmed())
                    return;
                if (valore(o.TrattaRegistriCantina_codCau) != 0 &&
                    valore(o.TrattaRegistriCantina_codCau) != valore(mov.get(M::CodCausale)))
                    return;
            }
            // 13. Collect.
            if (manutenzione) {
                Manutenzione(mov, form);
                return;
            }
            if (raggruppa)
                OrdMovMag.aggiungi(dataReg + mov.get(M::DataDocMov) + mov.get(M::ProgrMov) + codArt +
                                   mov.get(M::CodCausale) + mov.get(M::TipoDocMov) + mov.get(M::NumDoc) +
                                   mov.get(M::RigaMov) + deposito);
            else
                OrdMovMag.aggiungi(dataReg + mov.get(M::DataDocMov) + mov.get(M::TipoDocMov) + mov.get(M::NumDoc) +
                                   mov.get(M::ProgrMov) + codArt + mov.get(M::RigaMov) + deposito);
        }();
        if (UscitaDaStampa == QLatin1String("s"))
            return;
        // 14. Next.
        host::LetturaNextRec32(handle, 8, mov.image(), 2, QString(), 0, 0);
        const int16_t codice = host::SpGetErcode();
        if (codice != host::ErcodeFatto && codice != host::ErcodeFineLettura) {
            if (ui::messageBox(QStringLiteral("Errore ") + vb::Str(codice) +
                                   QStringLiteral(" nel ciclo di lettura dei movimenti di magazzino Vuoi Continuare?"),
                               QStringLiteral("Attenzione!"), ui::Buttons::YesNo, ui::Icon::None) == ui::Answer::No)
                UscitaDaStampa = QStringLiteral("s");
            return;
        }
    }
    if (manutenzione || verifica)
        return;

    // Pass 2: the collected movements in order.
    const auto rileggi = [&](const QString& l, rec::Record& r) {
        r.set(M::InizioRec, u" ");
        if (raggruppa) {
            r.set(M::DataReg, l.mid(0, 8));
            r.set(M::DataDocMov, l.mid(8, 8));
            r.set(M::ProgrMov, l.mid(16, 6));
            r.set(M::CodArt, l.mid(22, 13));
            r.set(M::TipoDocMov, l.mid(38, 1));
            r.set(M::NumDoc, l.mid(39, 6));
            r.set(M::RigaMov, l.mid(45, 5));
            r.set(M::CodDep, l.mid(50, 3));
        } else {
            r.set(M::DataReg, l.mid(0, 8));
            r.set(M::DataDocMov, l.mid(8, 8));
            r.set(M::TipoDocMov, l.mid(16, 1));
            r.set(M::NumDoc, l.mid(17, 6));
            r.set(M::ProgrMov, l.mid(23, 6));
            r.set(M::CodArt, l.mid(29, 13));
            r.set(M::RigaMov, l.mid(42, 5));
            r.set(M::CodDep, l.mid(47, 3));
        }
        host::LetturaEqRec32(handle, 8, 1, r.image(), 0);
        if (host::SpGetErcode() != host::ErcodeFatto) {
            ui::messageBox(QStringLiteral("Errore nella lettura dei Movimenti di magazzino "), titolo, ui::Buttons::OK,
                           ui::Icon::Information);
            return false;
        }
        return true;
    };

    Gruppo gruppo;
    rec::Record precedente(M::type);
    for (qsizetype i = 0; i < OrdMovMag.size(); ++i) {
        const QString riga = OrdMovMag.at(i);
        if (!rileggi(riga, mov))
            return;
        if (form.pannello)
            form.pannello(QStringLiteral("  Stampa Movimento ") + mov.get(M::CodArt) + QStringLiteral("n.doc.") +
                          mov.get(M::NumDoc) + QLatin1Char('/') + mov.get(M::TipoDocMov) + QStringLiteral(" del ") +
                          dataBreve(mov.get(M::DataDocMov)));
        impostaIndDeposito(s, mov.get(M::CodDep));
        if (i == 0 && !s.Solo_Intra && MovMagPre > 0) {
            ui::beep();
            const QString testo = QStringLiteral("Ci sono n.") + vb::Format(MovMagPre, u"0000") +
                                  QStringLiteral(" movimenti con data registrazione \r\nminore del ") + s.TData +
                                  QStringLiteral(" Prosegui ?");
            if (ui::messageBox(testo, QStringLiteral("Attenzione!"), ui::Buttons::YesNo, ui::Icon::None) ==
                ui::Answer::No) {
                UscitaDaStampa = QStringLiteral("s");
                return;
            }
        }
        if (s.Tstampa == 1 && !MarcaDefinitiva(mov)) {
            UscitaDaStampa = QStringLiteral("s");
            return;
        }
        bool avanti = true;
        if (raggruppa && mov.get(M::CodCausale) == opzioni.Causale_Raggr) {
            if (riga.left(38) != gruppo.chiave && !gruppo.chiave.isEmpty()) {
                // The group in hand ends with the line before: it prints with the group's quantity.
                if (gruppo.quantita != 0) {
                    precedente.set(M::QtaMov, gruppo.quantita);
                    impostaIndDeposito(s, precedente.get(M::CodDep));
                    avanti = stampaRiga(s, precedente, gruppo.conteggio);
                    impostaIndDeposito(s, mov.get(M::CodDep));
                }
                gruppo = {riga.left(38), 1, mov.get(M::QtaMov)};
            } else {
                gruppo.conteggio += 1;
                gruppo.chiave = riga.left(38);
                gruppo.quantita += mov.get(M::QtaMov);
            }
        } else {
            if (gruppo.quantita != 0) {
                precedente.set(M::QtaMov, gruppo.quantita);
                impostaIndDeposito(s, precedente.get(M::CodDep));
                avanti = stampaRiga(s, precedente, gruppo.conteggio);
                impostaIndDeposito(s, mov.get(M::CodDep));
            }
            gruppo = {};
            if (avanti)
                avanti = stampaRiga(s, mov, 0);
        }
        if (!avanti)
            return;
        precedente.image() = mov.image();
    }
    if (gruppo.quantita != 0) {
        mov.set(M::QtaMov, gruppo.quantita);
        stampaRiga(s, mov, gruppo.conteggio);
    }
}

bool Regcom::stampaRiga(const Selezioni& s, rec::Record& mov, int nGruppo)
{
    // P1.
    const registri::Causale c =
        causali_.ControllaCausale(handle, mov.get(M::CodCausale), mov.get(M::StornoMov) == QLatin1String("1"));
    DesCau = c.DesCau;
    TpCaus = QString::number(c.tipo);
    ++PMovMag;
    // P2. A line whose article cannot be read belongs to no category: it counts no litres.
    QString descrizione;
    QString riga2;
    int16_t posCategoria = 0;
    int16_t posFormato = 0;
    float capacita = 0;
    const bool articolo = EsisteArticolo(mov.get(M::CodArt));
    if (articolo) {
        const QString cat = tabelle.CercaCatVino(articolo_.get(A::CodCategoria));
        descrizione = cat.left(30);
        posCategoria = registri::PosizioneCategoria(cat);
        capacita = articolo_.get(A::Capacita);
        posFormato = tabelle.CercaFormato(capacita);
        if (!formatoNoto(posFormato, capacita, articolo_.get(A::CodArt)))
            return false;
        riga2 = articolo_.get(A::CodVuoto);
        if (s.St_Des_Art)
            descrizione = mov.get(M::DescrMov);
    } else {
        descrizione = mov.get(M::DescrMov);
    }
    // P3.
    const QString dataReg = mov.get(M::DataReg);
    if (dataReg > UltimaData)
        UltimaData = dataReg;
    // P4.
    QString data = mov.get(M::DataDocMov);
    if (valore(data) == 0)
        data = dataReg;
    QString alfa = mov.get(M::TipoDocMov);
    if (nGruppo > 1) {
        alfa = QStringLiteral("*");
        OkRaggruppato = 1;
    }
    QString riga = colonna(QString::number(PMovMag), 1, 6) + u'|' + colonna(data, 3, 6) + u'|' +
                   colonna(mov.get(M::NumDoc), 1, 6) + u'/' + colonna(alfa, 0, 1) + u'|' +
                   colonna(descrizione, 0, 30) + u'|';
    // P5.
    const double quantita = mov.get(M::QtaMov);
    const double unita = registri::CalcolaQta(quantita);
    const bool conLitri = posCategoria > 0 && posFormato > 0;
    const double litri = conLitri ? valore(vb::Str(double(capacita) * unita)) : 0;
    const int32_t cliFor = mov.get(M::CodClFo);
    registri::Controparte controparte;
    if (cliFor > 0)
        controparte = this->controparte(QStringLiteral("%1").arg(cliFor, 6, 10, QLatin1Char('0')), mov.get(M::IndClFo));
    const QString nome = cliFor > 0 ? controparte.testo.mid(1) : QString();
    if (!s.Solo_Intra) {
        // P6.
        QString carico;
        QString scarico;
        if (conLitri && c.tipo == 1 && quantita != 0) {
            carico = numero(litri);
            aggiungiLitri(LitriCarico, posCategoria, litri);
        } else if (conLitri && c.tipo == 2 && quantita != 0) {
            scarico = numero(litri);
            aggiungiLitri(LitriScarico, posCategoria, litri);
        }
        riga += colonna(carico, 2, 12, 3) + u'|' + colonna(scarico, 2, 12, 3) + u'|' + colonna(DesCau, 0, 18) + u'|' +
                colonna(nome, 0, 30) + u'|';
        if (s.Tstampa == 0)
            riga.replace(riga.size() - 14, 13, vb::padCut(mov.get(M::CodArt), 13));
        if (s.TuttiIDepositi)
            riga.replace(riga.size() - 4, 3, vb::padCut(mov.get(M::CodDep), 3));
    } else {
        // P7.
        QString cs;
        if (!conLitri || quantita == 0) {
            cs = QString(14, u' ');
        } else if (c.tipo == 1) {
            cs = QStringLiteral("C") + colonna(numero(litri), 2, 10, 3) + QStringLiteral("   ");
            aggiungiLitri(LitriCarico, posCategoria, litri);
        } else {
            cs = QStringLiteral("S") + colonna(numero(litri), 2, 13, 3);
            aggiungiLitri(LitriScarico, posCategoria, litri);
        }
        QString importo;
        const double aliquota = conLitri ? tabelle.AccisaCatVin.value(posCategoria - 1) : 0;
        if (aliquota != 0) {
            importo = vb::Str(std::fabs(double(capacita) * unita * aliquota));
            if (c.tipo == 1)
                importo = QLatin1Char('-') + importo;
        }
        riga += cs + u'|' + colonna(importo, 1, 10) + u'|' + colonna(DesCau, 0, 7) + u'|' + colonna(nome, 0, 37) + u'|' +
                colonna(cliFor > 0 ? controparte.Stato : QString(), 0, 3) + u'|';
    }
    // P8, P9.
    if (s.Solo_Riepilogo)
        return true;
    pagina.scrivi(riga);
    const QString lotto = mov.get(M::Lotto);
    if (!lotto.trimmed().isEmpty())
        pagina.scrivi(rigaSotto(riga, QStringLiteral("Lotto N.: ") + lotto));
    if (s.St_Riga_2) {
        const QString testo = opzioni.Tipo_Riga2_In_Stampa == 1 ? mov.get(M::DescrMov2) : riga2;
        if (!testo.trimmed().isEmpty())
            pagina.scrivi(rigaSotto(riga, vb::padCut(testo, 30)));
    }
    if (!articolo && quantita != 0)
        pagina.scrivi(rigaSotto(riga, QStringLiteral("Senza categoria: litri esclusi")));
    return true;
}

}  // namespace cellarix::velmrtra
