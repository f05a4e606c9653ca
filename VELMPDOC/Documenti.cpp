#include "VELMPDOC/Documenti.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/DocumentRecords.h"
#include "shared/records/PartyRecords.h"
#include "shared/records/Record.h"
#include "shared/records/TableRecords.h"
#include "shared/text/VbText.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace cellarix::velmpdoc {

namespace {

constexpr QChar kApre(0x00AE);
constexpr QChar kChiude(0x00AF);

QByteArray vuoto(const rec::RecordType& tipo)
{
    return rec::Record(tipo).image();
}


QString seiCifre(const QString& t)
{
    return vb::Format(vb::ValOZero(t), u"000000");
}

QString spazi(int n)
{
    return QString(std::max(n, 0), QLatin1Char(' '));
}

bool speciale(const QString& codArt, const char* const* codici)
{
    QString c = codArt;
    while (c.endsWith(QLatin1Char(' ')))
        c.chop(1);
    for (; *codici; ++codici)
        if (c == QLatin1String(*codici))
            return true;
    return false;
}
const char* const kDCMF[] = {"-D", "-C", "-M", "-F", nullptr};
const char* const kDCF[] = {"-D", "-C", "-F", nullptr};
const char* const kDC[] = {"-D", "-C", nullptr};

}  // namespace

Documenti::Documenti(qintptr handle) : h(handle)
{
    for (int i = 0; i < 4; ++i)
        azienda[size_t(i)] = vuoto(i == 0   ? rec::RecAzienda_AZ1::type
                                   : i == 1 ? rec::RecAzienda_AZ2::type
                                   : i == 2 ? rec::RecAzienda_AZ3::type
                                            : rec::RecAzienda_AZ4::type);
    RecTBolle = vuoto(rec::RecTBolle::type);
    RecTFattu = vuoto(rec::RecTFattu::type);
    RecAnagra = vuoto(rec::RecAnagra::type);
    RecClifor = vuoto(rec::RecClifor::type);
    RecSede = vuoto(rec::RecSede::type);
    RecTPagame = vuoto(rec::RecTPagame::type);
    RecBanca = vuoto(rec::RecBanca::type);
    RecValuta = vuoto(rec::RecValuta::type);
    RecZona = vuoto(rec::RecZona::type);
    RecNazione = vuoto(rec::RecNazione::type);
    RecVettore = vuoto(rec::RecVettore::type);
    RecDeposito = vuoto(rec::RecDeposito::type);
    RecMovmag = vuoto(rec::RecMovmag::type);
    RecAngart = vuoto(rec::RecAngart::type);
    RecCodIva = vuoto(rec::RecCodIva::type);
    RecParPCG = vuoto(rec::RecParPCG::type);
    RecLingua = vuoto(rec::RecLingua::type);
    RigheModulo << QString();
}

// ---------------------------------------------------------------- start-up

void Documenti::LeggiPosRiga(const QString& cantinaIni)
{
    PosPezzi = 1;
    StTotLitri = QStringLiteral("NO");
    StPezzi = QStringLiteral("SI");
    StXNom = 0;
    QFile f(win::resolvePath(cantinaIni));
    if (!f.open(QIODevice::ReadOnly))
        return;
    QString testo = cp1252::decode(f.readAll());
    testo.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QString& riga : testo.split(QLatin1Char('\n'))) {
        const QString chiave = riga.left(21).toUpper();
        const QString valore = riga.mid(22);
        if (chiave == QLatin1String("POSIZIONEPEZZISURIGA2")) {
            try {
                PosPezzi = vb::CInt(vb::ValOZero(valore));
            } catch (const std::overflow_error&) {
                PosPezzi = 0;
            }
        } else if (chiave == QLatin1String("STAMPATOTLITRISURIGA2")) {
            StTotLitri = valore.toUpper();
        } else if (chiave == QLatin1String("PEZZISURIGA2SEARTCONF")) {
            StPezzi = valore.toUpper();
        } else if (chiave == QLatin1String("RAGGRUPPAXNOMENCLATUR") && valore.toUpper() == QLatin1String("SI")) {
            StXNom = 1;
        }
    }
}

bool Documenti::leggi(QByteArray& buffer, int16_t file, int16_t chiave)
{
    host::LetturaEqRec32(h, file, chiave, buffer, 0);
    return host::SpGetErcode() == 0;
}

bool Documenti::leggiTabella(QByteArray& buffer, int16_t file, const QString& tipo, const QString& codice)
{
    ScriviTesto(buffer, 0, 1, QStringLiteral(" "));
    ScriviTesto(buffer, 1, 3, tipo);
    ScriviTesto(buffer, 4, 10, codice);
    if (leggi(buffer, file))
        return true;
    // What a failed read leaves is never printed: another document's or record's data would.
    buffer.fill(' ');
    return false;
}

QString Documenti::LeggiDatiAzienda()
{
    static const char* const tipi[] = {"AZ1", "AZ2", "AZ3", "AZ4"};
    QString nome;
    bool tutti = true;
    for (int i = 0; i < 4; ++i) {
        QByteArray& r = azienda[size_t(i)];
        if (!leggiTabella(r, host::file::TABAZI, QLatin1String(tipi[i]), QString())) {
            tutti = false;
            continue;
        }
        if (i == 0) {
            nome = Testo(r, 15, 40).replace(QChar(0), QLatin1Char(' '));
            ScriviTesto(r, 15, 40, nome);
        }
    }
    return tutti ? nome : QString();
}

void Documenti::InitCatForTap()
{
    categorie.clear();
    QByteArray a = vuoto(rec::RecAngart::type);
    host::LetturaFirstRec32(h, host::file::ANGART, 1, a);
    while (host::SpGetErcode() == 0) {
        if (Testo(a, 92, 2) == QLatin1String("TV") && Testo(a, 94, 3).toUpper() == QLatin1String("CAT")) {
            if (categorie.size() + 1 > NCatVin) {
                ui::beep();
                ui::messageBox(QStringLiteral("Raggiunto il numero massimo delle Categorie Vino Gestibili"), kTitolo,
                               ui::Buttons::OK, ui::Icon::Information);
                return;
            }
            categorie << Testo(a, 1, 13) + Testo(a, 14, 30);
        }
        host::LetturaNextRec32(h, host::file::ANGART, a, 1);
    }
}

void Documenti::PulisciOrdinamento()
{
    PMovMag = 0;
    CodDepSel.clear();
    DesCau.clear();
    TpCaus.clear();
    OrdMovMag.clear();
}

bool Documenti::LeggiDeposito()
{
    return leggiTabella(RecDeposito, host::file::TABAZI, QStringLiteral("DP "), DepLav);
}

QString Documenti::CercaCatVino(const QString& CodCat) const
{
    for (int k = 0; k < categorie.size(); ++k)
        if (categorie[k].left(13) == CodCat.left(13))
            return categorie[k].mid(13) + vb::Str(k + 1);
    return QString();
}

// ---------------------------------------------------------------- readers

bool Documenti::LeggiArticolo(const QString& codice)
{
    ScriviTesto(RecAngart, 0, 1, QStringLiteral(" "));
    ScriviTesto(RecAngart, 1, 13, codice);
    if (leggi(RecAngart, host::file::ANGART))
        return true;
    RecAngart = vuoto(rec::RecAngart::type);
    return false;
}

QString Documenti::LeggiAnagrafica(const QString& codclfoc)
{
    ScriviTesto(RecAnagra, 1, 6, codclfoc);
    if (leggi(RecAnagra, host::file::ANAGRA))
        return Testo(RecAnagra, 7, 40);
    RecAnagra = vuoto(rec::RecAnagra::type);
    return QStringLiteral("Anagrafica non presente in archivio");
}

QString Documenti::LeggiCliFor(const QString& codclfoc, const QString& indclfoc)
{
    ScriviTesto(RecClifor, 1, 1, indclfoc);
    ScriviTesto(RecClifor, 2, 6, codclfoc);
    if (leggi(RecClifor, host::file::CLIFOR))
        return Testo(RecClifor, 160, 20);
    RecClifor = vuoto(rec::RecClifor::type);
    return QStringLiteral("Anagrafica Cliente/Fornitore non presente in archivio");
}

QString Documenti::LeggiSediClFo(const QString& codclfoc, const QString& IndSede, const QString& codsede)
{
    ScriviTesto(RecSede, 1, 6, codclfoc);
    ScriviTesto(RecSede, 7, 1, IndSede);
    ScriviTesto(RecSede, 8, 6, codsede);
    if (leggi(RecSede, host::file::SEDI_DIVERSE))
        return Testo(RecSede, 14, 40);
    RecSede = vuoto(rec::RecSede::type);
    return QStringLiteral("Anagrafica Sede diversa non presente in archivio");
}

void Documenti::LeggiPagamento(const QString& CodPag)
{
    ScriviTesto(RecTPagame, 1, 3, CodPag);
    if (!leggi(RecTPagame, host::file::TPAGAME))
        RecTPagame = vuoto(rec::RecTPagame::type);
}

void Documenti::LeggiRecBanche(const QString& banca, const QString& agenzia)
{
    leggiTabella(RecBanca, host::file::TABCOM, QStringLiteral("BN "), vb::padCut(banca, 5) + vb::padCut(agenzia, 5));
}

void Documenti::LeggiRecNazio(QString& codice)
{
    const qsizetype nul = codice.indexOf(QChar(0));
    if (nul >= 0)
        codice.truncate(nul);
    ScriviTesto(RecNazione, 0, 1, QStringLiteral(" "));
    ScriviTesto(RecNazione, 1, 3, codice.trimmed());
    if (!leggi(RecNazione, host::file::NAZIONI))
        RecNazione = vuoto(rec::RecNazione::type);
}

void Documenti::LeggiRecTIva(const QString& codice)
{
    leggiTabella(RecCodIva, host::file::TABCOM, QStringLiteral("CI "), vb::padCut(codice, 2));
    if (Testo(RecCodIva, 1, 3) != QLatin1String("CI "))
        ScriviDoppio(RecCodIva, 32, 0);
}

void Documenti::LeggiParamCOGE()
{
    leggiTabella(RecParPCG, host::file::TABAZI, QStringLiteral("PCG"), QString());
}

void Documenti::LeggiRecValute(const QString& codice)
{
    if (leggiTabella(RecValuta, host::file::TABCOM, QStringLiteral("VL "), vb::padCut(codice, 2)))
        return;
    LeggiParamCOGE();
    ScriviTesto(RecValuta, 14, 30, Testo(RecParPCG, 133, 30));
    ScriviTesto(RecValuta, 44, 5, Testo(RecParPCG, 128, 5));
}

void Documenti::LeggiRecZone(const QString& CodiceZona, const QString& sottozona)
{
    leggiTabella(RecZona, host::file::TABCOM, QStringLiteral("ZN "), vb::padCut(CodiceZona, 2) + vb::padCut(sottozona, 3));
}

void Documenti::LeggiRecSped(const QString& tipo, const QString& codice)
{
    leggiTabella(RecVettore, host::file::TABCOM, QStringLiteral("SP "), vb::padCut(tipo, 1) + vb::padCut(codice, 2));
}

int16_t Documenti::LeggiRecLingue(const QString& codice, int16_t Punt)
{
    // Texts 1-10 are the record of group "00", 11-20 of group "01", and so on: text 20 is the tenth
    // text of group "01", not of group "02".
    const int n = std::max<int>(Punt, 1);
    const int gruppo = (n - 1) / 10;
    const int16_t p = int16_t((n - 1) % 10 + 1);
    const QString tipo = gruppo == 0 ? QStringLiteral("LG ") : QStringLiteral("LGN");
    const QString g = (QStringLiteral("0") + QString::number(gruppo)).right(2);
    leggiTabella(RecLingua, host::file::TABCOM, tipo, vb::padCut(codice, 1) + g);
    return p;
}

// ---------------------------------------------------------------- document search

const QByteArray& Documenti::testata() const
{
    return m.TipoDoc == 0 ? RecTBolle : RecTFattu;
}

void Documenti::svuotaDocumento()
{
    // Nothing of an earlier document may stay for OK to print.
    documentoTrovato = false;
    m.Cod_Cli.clear();
    m.Descr_Cli.clear();
    m.CausaleMag.clear();
    m.DesCauMag.clear();
    m.Data_Bolla.clear();
    RecTBolle = vuoto(rec::RecTBolle::type);
    RecTFattu = vuoto(rec::RecTFattu::type);
}

int16_t Documenti::ControllaCausale(const QString& causale)
{
    QByteArray c = vuoto(rec::RecCaum::type);
    if (!leggiTabella(c, host::file::TABCOM, QStringLiteral("CM "), vb::padCut(causale, 3))) {
        ui::beep();
        const ui::Answer r = ui::messageBox(QStringLiteral("Attenzione, la Causale ") + causale +
                                                QStringLiteral(" non esiste. \r\nVuoi Continuare ?"),
                                            QStringLiteral("Causale Mancante"), ui::Buttons::YesNo, ui::Icon::None);
        DesCau.clear();
        return r == ui::Answer::No ? 9999 : 0;
    }
    DesCau = Testo(c, 14, 20);
    return int16_t(vb::ValOZero(Testo(c, 93, 1)));
}

void Documenti::RicercaDoc()
{
    PrimRic = 0;
    if (vb::ValOZero(m.NumeroBolla) == 0) {
        ui::beep();
        ui::messageBox(QStringLiteral("Inserire il numero del documento da stampare."), kTitolo, ui::Buttons::OK,
                       ui::Icon::Information);
        svuotaDocumento();
        if (fuoco)
            fuoco(QStringLiteral("AlfaBolla"));
        return;
    }
    CodDepSel = m.depositi.value(m.depositoScelto).left(3);
    const bool bolla = m.TipoDoc == 0;
    const QString alfa = m.AlfaBolla.isEmpty() ? QStringLiteral(" ") : m.AlfaBolla.left(1);
    const QString numero = (spazi(6) + m.NumeroBolla).right(6);
    QByteArray r;
    for (;;) {
        r = vuoto(bolla ? rec::RecTBolle::type : rec::RecTFattu::type);
        if (bolla) {
            ScriviTesto(r, 1, 3, PrimRic == 0 ? spazi(3) : CodDepSel);
        } else {
            ScriviTesto(r, 1, 1, QStringLiteral("1"));
            ScriviTesto(r, 2, 2, m.RegIvaV.left(2));
        }
        ScriviTesto(r, 4, 1, alfa);
        ScriviTesto(r, 5, 6, numero);
        if (leggi(r, bolla ? host::file::TBOLLE : host::file::TFATTU))
            break;
        if (bolla && PrimRic == 0) {
            PrimRic = 1;
            continue;
        }
        svuotaDocumento();
        ui::messageBox(QStringLiteral("il documento indicato non è presente in archivio"), kTitolo, ui::Buttons::OK,
                       ui::Icon::Information);
        if (fuoco)
            fuoco(QStringLiteral("NumeroBolla"));
        return;
    }
    QString deposito, sedeDiv, trasportatore;
    int32_t data = 0;
    if (bolla) {
        RecTBolle = r;
        deposito = Testo(r, 32, 3);
        m.Cod_Cli = Testo(r, 16, 6);
        data = Lungo(r, 44);
        m.CausaleMag = Testo(r, 41, 3);
        sedeDiv = Testo(r, 200, 6);
        trasportatore = Testo(r, 166, 6);
    } else {
        RecTFattu = r;
        deposito = Testo(r, 21, 3);
        m.Cod_Cli = Testo(r, 30, 6);
        data = Lungo(r, 12);
        m.CausaleMag = Testo(r, 18, 3);
        sedeDiv = Testo(r, 36, 6);
        trasportatore = Testo(r, 96, 6);
        m.DataFattura = QStringLiteral("  /  /    ");
        m.NumeroFattura = m.NumeroBolla;
        m.AlfaFattura = m.AlfaBolla;
    }
    // The document's own deposit, found by its code: codes need not run 000, 001, 002 without gaps.
    for (int i = 0; i < m.depositi.size(); ++i)
        if (m.depositi[i].left(3) == deposito)
            m.depositoScelto = i;
    m.Descr_Cli = LeggiAnagrafica(seiCifre(m.Cod_Cli));
    QString d = QString::number(data);
    int16_t tipo = 3;
    m.Data_Bolla = FormattaDato(d, tipo, 10, 0, 0, QString());
    if (m.DataFattura.trimmed() == QLatin1String("/  /"))
        m.DataFattura = m.Data_Bolla;
    documentoTrovato = true;
    TpCaus = QString::number(ControllaCausale(m.CausaleMag));
    if (TpCaus == QLatin1String("9999")) {
        // The user stopped at the missing causal: the document is not taken for printing.
        documentoTrovato = false;
        return;
    }
    m.DesCauMag = DesCau;
    const auto capCitta = [](const QByteArray& a) {
        return Testo(a, 109, 5) + QLatin1Char(' ') + Testo(a, 82, 25) + QLatin1Char(' ') + Testo(a, 107, 2);
    };
    DatiTrasporto[0] = Testo(RecAnagra, 7, 40);
    DatiTrasporto[1] = Testo(RecAnagra, 47, 35);
    DatiTrasporto[2] = capCitta(RecAnagra);
    // A document without its own destination or transporter prints none, never the last one's.
    DatiTrasporto[3].clear();
    DatiTrasporto[4].clear();
    if (vb::ValOZero(sedeDiv) != 0) {
        LeggiSediClFo(seiCifre(m.Cod_Cli), QStringLiteral("D"), sedeDiv);
        DatiTrasporto[3] = Testo(RecSede, 14, 40);
        DatiTrasporto[4] = Testo(RecSede, 54, 35);
    }
    DatiTrasporto[7].clear();
    DatiTrasporto[8].clear();
    DatiTrasporto[9].clear();
    if (vb::ValOZero(trasportatore) != 0) {
        LeggiAnagrafica(trasportatore);
        DatiTrasporto[7] = Testo(RecAnagra, 7, 40);
        DatiTrasporto[8] = Testo(RecAnagra, 47, 35);
        DatiTrasporto[9] = capCitta(RecAnagra);
    }
    DatiTrasporto[13] = Testo(azienda[1], 113, 25);
    DatiTrasporto[15] = m.Data_Bolla;
}

// ---------------------------------------------------------------- print modules

QString Documenti::FileModulo()
{
    if (vb::ValOZero(m.Modulo) == 0)
        m.Modulo = QStringLiteral("000");
    QString tipo;
    if (m.Etichette)
        tipo = QStringLiteral("ETI");
    else if (m.tstampa == 0)
        tipo = QStringLiteral("DAA");
    else if (m.tstampa == 1)
        tipo = QStringLiteral("DAS");
    else if (m.tstampa == 2)
        tipo = QStringLiteral("___");
    else if (m.tstampa == 3)
        tipo = QStringLiteral("DOC");
    return CartellaModuli(Percorso_dbvuoti) + QStringLiteral("BO") + tipo + m.Modulo + QStringLiteral(".IMG");
}

QString Documenti::ControllaModulo(QStringList* righeModulo)
{
    const QString percorso = FileModulo();
    const QString nome = QStringLiteral("Il modulo di Stampa ") + win::displayPath(percorso);
    QFile f(win::resolvePath(percorso));
    if (!QFileInfo(f).isFile())
        return nome + QStringLiteral(" non Esiste. Impossibile proseguire.");
    if (!f.open(QIODevice::ReadOnly))
        return nome + QStringLiteral(" non può essere letto. Impossibile proseguire.");
    QString testo = cp1252::decode(f.readAll());
    testo.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (testo.endsWith(QLatin1Char('\n')))
        testo.chop(1);
    const QStringList righe = testo.isEmpty() ? QStringList{} : testo.split(QLatin1Char('\n'));
    // A module the print pass cannot lay out is refused before anything prints.
    if (righe.isEmpty())
        return nome + QStringLiteral(" è vuoto. Impossibile proseguire.");
    if (righe.size() > 100)
        return nome + QStringLiteral(" ha più di 100 righe (riga 101). Impossibile proseguire.");
    static const QRegularExpression corpo(QStringLiteral("\u00AEC([^\u00AF]*)\u00AF"));
    for (int i = 0; i < righe.size(); ++i) {
        const auto c = corpo.match(righe[i]);
        if (!c.hasMatch())
            continue;
        const QString dentro = c.captured(1);
        const qsizetype pv = dentro.indexOf(QLatin1Char(';'));
        const double a = vb::ValOZero(dentro.left(pv < 0 ? dentro.size() : pv));
        const double b = pv < 0 ? 1 : vb::ValOZero(dentro.mid(pv + 1));
        if (b <= 0 || a < b)
            return nome + QStringLiteral(" alla riga ") + QString::number(i + 1) + QStringLiteral(" indica un corpo di ") +
                   CStr(a) + QStringLiteral(" righe con ") + CStr(b) +
                   QStringLiteral(" righe per movimento. Impossibile proseguire.");
    }
    if (righeModulo)
        *righeModulo = righe;
    return QString();
}

void Documenti::Verifica_ApreFileImg(int16_t& Errore, int16_t Chiude, int16_t& NrigheModulo)
{
    QStringList righe;
    const QString rifiuto = ControllaModulo(&righe);
    if (!rifiuto.isEmpty()) {
        ui::beep();
        ui::messageBox(rifiuto, kTitolo, ui::Buttons::OK, ui::Icon::Information);
        Errore = 1;
        return;
    }
    if (Chiude == 1)
        return;
    NrigheModulo = int16_t(righe.size());
    RigheModulo = QStringList{QString()} + righe;
}

void Documenti::EsaminaRiga(QString riga, QString& RigaSt, int16_t& NrigheCorpo, int16_t& NrigheMovim,
                            QString& AltriParCor, int16_t RigadaStampare, int16_t Solo98, const Uscita& uscita)
{
    const bool bolla = m.TipoDoc == 0;
    const QString lingua = Testo(testata(), 48, 1);
    const QString spedizione = Testo(testata(), bolla ? 158 : 88, 2);
    RigaSt.clear();
    StatoRiga st;
    const auto accoda = [&](const QString& pezzo) {
        if (Solo98 == 1) {
            if (st.Flag == 98) {
                RigaSt += pezzo;
                st.Flag = 0;
            } else {
                RigaSt += spazi(int(pezzo.size()));
            }
        } else if (st.Flag == 98) {
            RigaSt += spazi(int(pezzo.size()));
            st.Flag = 0;
        } else {
            RigaSt += pezzo;
        }
    };
    for (;;) {
        const qsizetype i = riga.indexOf(kApre);
        if (i < 0) {
            accoda(riga);
            while (RigaSt.endsWith(QLatin1Char(' ')))
                RigaSt.chop(1);
            return;
        }
        const qsizetype j = riga.indexOf(kChiude);
        if (j < 0 || j < i) {
            accoda(riga);
            return;
        }
        const QString campo = riga.mid(i, j - i + 1);
        const QChar tipo = campo.size() > 1 ? campo[1] : QChar();
        if (tipo != QLatin1Char('C') && i > 0)
            accoda(riga.left(i));
        // Positions as the templates count them: the opening mark is 1.
        const auto pos = [&](qsizetype n) { return campo.mid(n - 1); };
        if (tipo == QLatin1Char('V')) {
            const qsizetype pv = campo.indexOf(QLatin1Char(';'));
            if (pv >= 3) {
                const qsizetype virgola = campo.left(pv).indexOf(QLatin1Char(','));
                CampoV c;
                c.var = int16_t(vb::ValOZero(campo.mid(2, (virgola > 0 ? virgola : pv) - 2)));
                if (virgola > 0)
                    c.Okv = int16_t(vb::ValOZero(campo.mid(virgola + 1, 1)));
                const QString corpoCampo = campo.mid(pv + 1, campo.size() - pv - 2);
                const qsizetype pv2 = corpoCampo.indexOf(QLatin1Char(';'));
                QString layout = pv2 >= 0 ? corpoCampo.left(pv2) : corpoCampo;
                const QString opzioni = pv2 >= 0 ? corpoCampo.mid(pv2 + 1) : QString();
                if (c.var == 0) {
                    QString lett = campo.mid(4, campo.size() - 5);
                    if (lett.startsWith(QLatin1Char('"')))
                        lett.remove(0, 1);
                    if (lett.endsWith(QLatin1Char('"')))
                        lett.chop(1);
                    if (st.Flag == 0) {
                        st.CostPostFlag = lett;
                    } else if (st.Flag == 1) {
                        if (m.AlfaBolla.trimmed().isEmpty())
                            accoda(QString());
                    } else if (st.Flag >= 8 && st.Flag <= 11) {
                        const int t = int(vb::ValOZero(Testo(RecVettore, 34, 1)));
                        const bool si = (st.Flag == 8 && t == 0) || (st.Flag == 9 && t == 1) ||
                                        (st.Flag == 10 && t == 2) || (st.Flag == 11 && t != 2);
                        accoda(si ? lett : spazi(int(lett.size())));
                    } else {
                        accoda(lett);
                    }
                } else {
                    const qsizetype virgolette = layout.indexOf(QLatin1Char('"'));
                    if (virgolette >= 0) {
                        if (virgolette + 1 < layout.size())
                            c.CarRiempi = layout.mid(virgolette + 1, 1);
                        layout.truncate(virgolette);
                    }
                    qsizetype lettera = layout.indexOf(QLatin1Char('L'));
                    if (lettera < 0)
                        lettera = layout.indexOf(QLatin1Char('R'));
                    if (lettera >= 0) {
                        c.Allinea = layout.mid(lettera, 1);
                        c.Ncv = int16_t(vb::ValOZero(lettera == 0 ? layout.mid(1) : layout.left(layout.size() - 1)));
                    } else {
                        c.Ncv = int16_t(vb::ValOZero(layout));
                    }
                    if (opzioni.contains(QLatin1Char('.')))
                        c.SepMiglia = QStringLiteral(".");
                    if (opzioni.contains(QLatin1Char('0')))
                        c.SopprZero = QStringLiteral("0");
                    else if (opzioni.contains(QLatin1Char('#')))
                        c.SopprZero = QStringLiteral("#");
                    const qsizetype v = opzioni.indexOf(QLatin1Char(','));
                    if (v >= 0)
                        c.Decimali = opzioni.mid(v + 1, 1);
                    if (opzioni.contains(QLatin1Char('-')))
                        c.segno = QStringLiteral("-");
                    accoda(SostituisceVariabile(c, st, RigadaStampare));
                }
            }
        } else if (tipo == QLatin1Char('C')) {
            const QString dentro = campo.mid(2, campo.size() - 3);
            const QStringList parti = dentro.split(QLatin1Char(';'));
            NrigheCorpo = int16_t(vb::ValOZero(parti.value(0)));
            NrigheMovim = parti.size() > 1 ? int16_t(vb::ValOZero(parti[1])) : 1;
            if (parti.size() > 2)
                AltriParCor = dentro.section(QLatin1Char(';'), 2);
            RigaSt = QStringLiteral("CorpoBolla");
            return;
        } else if (tipo == QLatin1Char('L')) {
            const QString dentro = campo.mid(2, campo.size() - 3);
            const qsizetype pv = dentro.indexOf(QLatin1Char(';'));
            const int16_t n = int16_t(vb::ValOZero(pv < 0 ? dentro : dentro.left(pv)));
            const int w = pv < 0 ? 10 : int(vb::ValOZero(dentro.mid(pv + 1)));
            const int16_t p = LeggiRecLingue(lingua, n);
            accoda((Testo(RecLingua, 29 + 10 * (p - 1), 10) + spazi(20)).left(std::max(w, 0)));
        } else if (tipo == QLatin1Char('F')) {
            QString numero = campo.mid(2, campo.size() - 3);
            if (campo.contains(QLatin1Char('N'))) {
                st.Nflag = QStringLiteral("N");
                numero.chop(1);
            } else {
                st.Nflag.clear();
            }
            st.Flag = int16_t(vb::ValOZero(numero));
            if (st.Flag >= 8 && st.Flag <= 11)
                LeggiRecSped(QStringLiteral("2"), spedizione);
        } else if (tipo == QLatin1Char('P')) {
            const int n = campo.size() > 3 ? int(vb::ValOZero(pos(3))) - 1 : 0;
            accoda(vb::Str(npag + n));
        } else if (tipo == QLatin1Char('S')) {
            const qsizetype pv = campo.indexOf(QLatin1Char(';'));
            if (m.dstampa == 0 && pv >= 0) {
                const QString a = campo.mid(pv + 1, 2).toUpper();
                if (a == QLatin1String("NO") && uscita.carattere)
                    uscita.carattere(QStringLiteral("n"));
                else if (a == QLatin1String("CO") && uscita.carattere)
                    uscita.carattere(QStringLiteral("c"));
            }
        } else {
            return;
        }
        riga = riga.mid(j + 1);
    }
}

// ---------------------------------------------------------------- template variables

QString Documenti::SostituisceVariabile(CampoV c, StatoRiga& st, int16_t RigadaStampare)
{
    const bool bolla = m.TipoDoc == 0;
    const QByteArray& t = testata();
    const QString tipoClFo = bolla ? Testo(t, 15, 1) : QStringLiteral("C");
    const QString valuta = Testo(t, 49, 2), pagamento = Testo(t, 60, 3), banca = Testo(t, 63, 5),
                  agenzia = Testo(t, 68, 5), secondo = Testo(t, 73, 6), zona = Testo(t, 81, 2),
                  sottozona = Testo(t, 83, 3);
    const QString sped2 = Testo(t, bolla ? 158 : 88, 2), sped0 = Testo(t, bolla ? 160 : 90, 2),
                  sped1 = Testo(t, bolla ? 162 : 92, 2), sped3 = Testo(t, bolla ? 164 : 94, 2);
    const QString trasportatore = Testo(t, bolla ? 166 : 96, 6);
    const QString sedeDiv = Testo(t, bolla ? 200 : 36, 6), sedeA = Testo(t, bolla ? 206 : 42, 6);
    const int var = c.var;
    const QString codArtMov = Testo(RecMovmag, 10, 13);
    QString s;
    int16_t modo = 0;

    const auto formatta = [&](QString v, int16_t mod) -> QString {
        if (c.Okv != 0) {
            if (st.VarPre == 0) {
                st.VarPre = c.var;
                st.TotCar = c.Ncv;
                st.Nparte = c.Okv;
            } else if (c.var == st.VarPre && c.Okv > st.Nparte) {
                if (st.TotCar + c.Ncv >= v.size())
                    st.VarPre = 0;
                v = v.mid(st.TotCar);
                st.TotCar = int16_t(st.TotCar + c.Ncv);
            } else {
                st.VarPre = c.var;
                st.TotCar = c.Ncv;
                st.Nparte = c.Okv;
            }
        }
        QString decimali = c.Decimali, migl = c.SepMiglia;
        if (c.SopprZero == QLatin1String("#")) {
            if (v.isEmpty())
                v = QStringLiteral("0");
            if (NumeroVirgola(v.trimmed().remove(QLatin1Char('-'))) == 0) {
                v.clear();
                decimali.clear();
                migl.clear();
                mod = 0;  // a blanked zero stays blank
            }
        }
        int16_t raggruppa = 0;
        if (migl == QLatin1String(".")) {
            mod = 1;
            raggruppa = 1;
        }
        if (!decimali.isEmpty()) {
            decimali.replace(QLatin1Char('*'), QLatin1Char('2'));
            mod = 2;
        }
        if (mod != 0)
            v = FormattaDato(v, mod, c.Ncv, int16_t(vb::ValOZero(decimali)), raggruppa, c.segno);
        const QChar fill = c.CarRiempi.isEmpty() ? QLatin1Char(' ') : c.CarRiempi[0];
        const QString riempi(std::max<int>(c.Ncv, 0), fill);
        const auto senzaCoda = [](QString x) {
            while (x.endsWith(QLatin1Char(' ')))
                x.chop(1);
            return x;
        };
        if (c.Allinea == QLatin1String("L"))
            return (senzaCoda(v) + riempi).left(c.Ncv);
        if (c.Allinea == QLatin1String("R"))
            return (riempi + senzaCoda(v)).right(c.Ncv);
        if (mod == 0)
            return (v + riempi).left(c.Ncv);
        if (mod == 1)
            return (riempi + v.trimmed()).right(c.Ncv);
        return v;
    };
    // Blanks of the field's width: the numeric options have no number to act on.
    const auto bianchi = [&] {
        c.SepMiglia.clear();
        c.Decimali.clear();
        c.SopprZero.clear();
        return formatta(QString(), 0);
    };

    // Row checks.
    if (var == 212 || var == 213 || (var >= 237 && var <= 261)) {
        if ((m.tstampa == 0 || m.tstampa == 1) && RigadaStampare > 0 && RigadaStampare <= 100)
            ScriviTesto(RecMovmag, 10, 13, RigheCorpo[size_t(RigadaStampare)].CodArt);
        if (!LeggiArticolo(Testo(RecMovmag, 10, 13)))
            return bianchi();
    }
    if (var >= 800 && var <= 820 && RigadaStampare == 0)
        return bianchi();
    // Reads before the variable.
    if ((var >= 107 && var <= 114) || var == 141 || (var >= 189 && var <= 196) || var == 295 || var == 296 ||
        (var >= 531 && var <= 536)) {
        const QString codice = var >= 531 ? trasportatore : var == 141 ? secondo : m.Cod_Cli;
        LeggiAnagrafica(seiCifre(codice));
    }
    if (var >= 116 && var <= 120) {
        if (vb::ValOZero(sedeA) == 0)
            return bianchi();
        LeggiSediClFo(seiCifre(m.Cod_Cli), QStringLiteral("A"), sedeA);
    }
    if (var >= 126 && var <= 130) {
        if (vb::ValOZero(sedeDiv) == 0)
            return bianchi();
        LeggiSediClFo(seiCifre(m.Cod_Cli), QStringLiteral("D"), sedeDiv);
    }
    if (var >= 181 && var <= 188)
        LeggiCliFor(seiCifre(m.Cod_Cli), tipoClFo);
    if (var == 218 || var == 219 || var == 226 || var == 228 || var == 230 || var == 234) {
        LeggiCliFor(seiCifre(m.Cod_Cli), tipoClFo);
        if (Testo(RecClifor, 148, 1) == QLatin1String("1"))
            return bianchi();
    }
    const QString codIva = Testo(RecMovmag, 252, 3);
    if (var == 230 || var == 231 || var == 235) {
        if (vb::ValOZero(codIva) == 0)
            return bianchi();
        LeggiRecTIva((QStringLiteral("00") + codIva.trimmed()).right(2));
    }
    const auto condizionato = [&](bool si, const QString& valore, int16_t mod) -> QString {
        if (si)
            return formatta(valore, mod);
        return st.Nflag == QLatin1String("N") ? QString() : bianchi();
    };

    int prefisso = 0;
    const RigaCorpo& rc = RigheCorpo[size_t(std::clamp<int>(RigadaStampare, 0, 100))];
    const QByteArray& a = RecAnagra;
    const QByteArray& art = RecAngart;
    const QByteArray& mv = RecMovmag;
    switch (var) {
    case 103: s = m.NumeroBolla; break;
    case 104: s = m.AlfaBolla; prefisso = 1; break;
    case 105: s = m.Data_Bolla; break;
    case 106: s = CStr(vb::ValOZero(m.Cod_Cli)); modo = 1; break;
    case 107: s = Testo(a, 7, 40); break;
    case 108: s = Testo(a, 47, 35); break;
    case 109: s = Testo(a, 109, 5); break;
    case 110: s = Testo(a, 82, 25); break;
    case 111: s = Testo(a, 107, 2); prefisso = 2; break;
    case 112: s = Testo(a, 130, 16); break;
    case 115: s = sedeA; break;
    case 116: case 126: s = Testo(RecSede, 14, 40); break;
    case 117: case 127: s = Testo(RecSede, 54, 35); break;
    case 118: case 128: s = Testo(RecSede, 116, 5); break;
    case 119: case 129: s = Testo(RecSede, 89, 25); break;
    case 120: s = Testo(RecSede, 114, 2); prefisso = 12; break;
    case 130: s = Testo(RecSede, 114, 2); prefisso = 3; break;
    case 125: s = sedeDiv; break;
    case 135: s = pagamento; break;
    case 136: LeggiPagamento(pagamento); s = Testo(RecTPagame, 4, 30); break;
    case 140: s = CStr(vb::ValOZero(secondo)); modo = 1; break;
    case 141: s = Testo(a, 7, 40); break;
    case 145: s = banca; break;
    case 146: LeggiRecBanche(banca, QStringLiteral("00000")); s = Testo(RecBanca, 14, 15); break;
    case 147: s = agenzia; break;
    case 148: LeggiRecBanche(banca, agenzia); s = Testo(RecBanca, 14, 15); break;
    case 150: s = valuta; break;
    case 151: LeggiRecValute(valuta); s = Testo(RecValuta, 14, 30); break;
    case 152: LeggiRecValute(valuta); s = Testo(RecValuta, 44, 5); break;
    case 170: s = zona; break;
    case 171: LeggiRecZone(zona, spazi(3)); s = Testo(RecZona, 14, 20); break;
    case 172: s = sottozona; break;
    case 173: LeggiRecZone(zona, sottozona); s = Testo(RecZona, 14, 20); break;
    case 181: s = Testo(RecClifor, 160, 20); break;
    case 182: s = Testo(RecClifor, 180, 20); break;
    case 183: s = CStr(Doppio(RecClifor, 200)); break;
    case 184: s = CStr(Doppio(RecClifor, 208)); break;
    case 185: s = Testo(RecClifor, 216, 1); break;
    case 188: s = Testo(RecClifor, 219, 1); break;
    case 189: s = Testo(a, 255, 20); break;
    case 190: s = Testo(a, 275, 20); break;
    case 191: s = CStr(Doppio(a, 296)); break;
    case 192: s = CStr(Doppio(a, 304)); break;
    case 193: case 194: case 195: case 196: s = Testo(a, 312 + (var - 193), 1); break;
    case 295: case 296: {
        QString paese = Testo(a, 357, 3);
        LeggiRecNazio(paese);
        s = var == 295 ? Testo(RecNazione, 24, 3) : Testo(RecNazione, 4, 20);
        break;
    }
    case 280: s = Testo(azienda[0], 15, 40); break;
    case 281: s = Testo(azienda[1], 83, 25); break;
    case 282: s = Testo(azienda[1], 108, 5); break;
    case 283: s = Testo(azienda[1], 113, 25); break;
    case 284: s = Testo(azienda[1], 138, 2); prefisso = 30; break;
    case 285: s = Testo(azienda[1], 140, 4); break;
    case 286: s = Testo(azienda[1], 144, 8); break;
    case 287: s = Testo(azienda[2], 116, 16); break;
    case 288: s = Testo(azienda[2], 132, 16); break;
    case 289: s = Testo(azienda[3], 114, 11); break;
    case 290: s = Testo(azienda[3], 125, 7); break;
    case 291: s = Testo(azienda[3], 132, 7); break;
    case 292: s = Testo(azienda[3], 139, 7); break;
    case 293: case 294: {
        QString paese = Testo(azienda[2], 198, 3);
        LeggiRecNazio(paese);
        s = var == 293 ? Testo(RecNazione, 24, 3) : Testo(RecNazione, 4, 20);
        break;
    }
    case 501: s = Testo(RecDeposito, 15, 20); break;
    case 502: s = Testo(RecDeposito, 35, 35); break;
    case 503: s = Testo(RecDeposito, 97, 5); break;
    case 504: s = Testo(RecDeposito, 70, 25); break;
    case 505: s = Testo(RecDeposito, 95, 2); break;
    case 506: LeggiRecSped(QStringLiteral("2"), sped2); s = Testo(RecVettore, 14, 20); break;
    case 520: s = CStr(Intero(t, bolla ? 188 : 116)); break;
    case 521: LeggiRecSped(QStringLiteral("1"), sped1); s = Testo(RecVettore, 14, 20); break;
    case 522: LeggiRecSped(QStringLiteral("3"), sped3); s = Testo(RecVettore, 14, 20); break;
    case 523:
        if (m.tstampa == 3 && speciale(codArtMov, kDC))
            return bianchi();
        LeggiRecSped(QStringLiteral("0"), sped0);
        s = Testo(RecVettore, 14, 20);
        break;
    case 524: s = CStrSingolo(Singolo(t, bolla ? 180 : 108)); break;
    case 525: s = CStrSingolo(Singolo(t, bolla ? 184 : 112)); break;
    case 526: case 527: {
        const int tipoSped = int(vb::ValOZero(Testo(RecVettore, 34, 1)));
        const bool si = st.Flag == 10 ? tipoSped == 2 : st.Flag == 11 ? tipoSped != 2 : true;
        if (!si)
            return bianchi();
        if (var == 526)
            return formatta(QString::number(Lungo(t, bolla ? 192 : 828)), 3);
        const QString ora = Testo(t, bolla ? 196 : 832, 4);
        return formatta(ora.left(2) + QLatin1Char('.') + ora.right(2), 0);
    }
    case 530: s = CStr(vb::ValOZero(trasportatore)); modo = 1; break;
    case 531: s = Testo(a, 7, 40); break;
    case 532: s = Testo(a, 47, 35); break;
    case 533: s = Testo(a, 109, 5); break;
    case 534: s = Testo(a, 82, 25); break;
    case 535: s = Testo(a, 107, 2); prefisso = 7; break;
    case 536: s = Testo(a, 130, 16); break;
    // Movement and article.
    case 211: {
        if (speciale(codArtMov, kDCMF))
            return bianchi();
        s = codArtMov;
        while (s.endsWith(QLatin1Char(' ')))
            s.chop(1);
        break;
    }
    case 212: s = Testo(art, 14, 30); break;
    case 213: s = Testo(art, 44, 30); break;
    case 214: s = Testo(mv, 147, 30); break;
    case 215: s = Testo(mv, 177, 30); break;
    case 216: s = Testo(mv, 207, 2); break;
    case 217:
        if (speciale(codArtMov, kDCF))
            return bianchi();
        s = CStr(Doppio(mv, 216));
        modo = 1;
        break;
    case 218: s = CStr(Doppio(mv, 224)); modo = 1; break;
    case 219: s = CStrSingolo(Singolo(mv, 232)); modo = 1; break;
    case 226: s = CStrSingolo(Singolo(mv, 236)); modo = 1; break;
    case 228: case 230: return condizionato(st.Flag == 14 && codIva.startsWith(QLatin1Char('0')), CStr(Doppio(mv, 240)), 1);
    case 231: {
        QString parola;
        if (codIva.startsWith(QLatin1Char('8')))
            parola = Testo(RecCodIva, 57, 1) == QLatin1String("0")   ? QStringLiteral("Omaggi")
                     : Testo(RecCodIva, 57, 1) == QLatin1String("1") ? QStringLiteral("Promozioni")
                                                                      : QString();
        else if (codIva.startsWith(QLatin1Char('9')))
            parola = QStringLiteral("Omaggi+Iva");
        if (!(st.Flag == 13 && !codIva.startsWith(QLatin1Char('0'))))
            return st.Nflag == QLatin1String("N") ? QString() : bianchi();
        return formatta(parola, 0);
    }
    case 234: s = codIva.right(2); break;
    case 235: s = CStr(Doppio(RecCodIva, 32)); modo = 1; break;
    case 236: s = Intero(mv, 256) == 0 ? QString() : CStr(Intero(mv, 256)); break;
    case 237: s = Testo(art, 332, 30); break;
    case 238: s = Testo(art, 362, 30); break;
    case 239: s = Testo(art, 392, 15); break;
    case 240: s = Testo(art, 407, 15); break;
    case 241: s = Testo(art, 422, 4); break;
    case 242: s = Testo(art, 426, 4); break;
    case 243: s = Testo(art, 430, 1); break;
    case 244: s = Testo(art, 431, 1); break;
    case 245: s = CStr(Doppio(art, 432)); modo = 1; break;
    case 246: s = CStr(Doppio(art, 440)); modo = 1; break;
    case 247: s = CStr(Doppio(art, 448)); modo = 1; break;
    case 248: s = (QStringLiteral("00000000") + QString::number(Lungo(art, 456))).right(8); modo = 4; break;
    case 249: s = CStr(Intero(art, 460)); modo = 1; break;
    case 250: s = CStr(Intero(art, 462)); modo = 1; break;
    case 255: s = Testo(art, 464, 8); break;
    case 256: s = Testo(art, 472, 2); break;
    case 257: s = Testo(art, 474, 3); break;
    case 258: s = CStr(Doppio(art, 480)); modo = 1; break;
    case 261: s = Testo(art, 119, 13); break;
    // Body rows.
    case 800: s = rc.CodArt; break;
    case 801: s = rc.CodNomenclatura; break;
    case 802: s = rc.DescrRiga1; break;
    case 803: s = rc.DescrRiga2; break;
    case 804: s = rc.DescrNomencl1; break;
    case 805: s = rc.DescrNomencl2; break;
    case 806: s = rc.UnMisRiga; break;
    case 807: s = rc.UnMisSecondaria; break;
    case 808: s = CStr(rc.Quantita); modo = 1; break;
    case 809: s = CStr(rc.Colli); modo = 1; break;
    case 810: s = CStr(rc.PezziPerCollo); modo = 1; break;
    case 811: s = CStr(rc.QtaSecondaria); modo = 1; break;
    case 812: s = CStrSingolo(rc.PesoNetto); modo = 1; break;
    case 813: s = CStrSingolo(rc.PesoLordo); modo = 1; break;
    case 814: s = CStr(rc.GradoAlcolico); modo = 1; break;
    case 815: s = CStr(rc.Moltiplicatore); modo = 1; break;
    case 816: s = rc.Colore; break;
    // Invoice fields, transport data, words.
    case 821: s = m.NumeroFattura; break;
    case 822: s = m.AlfaFattura; break;
    case 823: s = m.DataFattura.trimmed() == QLatin1String("/  /") ? QString() : m.DataFattura; break;
    case 839: s = DatiTrasporto[15].trimmed() == QLatin1String("/  /") ? QString() : DatiTrasporto[15]; break;
    case 851:
        if (speciale(codArtMov, kDCF))
            s.clear();
        else
            s = NumeroInLettere(Doppio(mv, 216));
        break;
    default:
        if (var >= 824 && var <= 838)
            s = DatiTrasporto[size_t(var - 824)];
        else if (var >= 840 && var <= 846)
            s = DatiTrasporto[size_t(var - 824)];
        else if (var >= 847 && var <= 850)
            s = speciale(codArtMov, kDC) ? QString() : DatiTrasporto[size_t(var - 824)];
        break;
    }
    if (prefisso != 0) {
        const int cresce = var == 284 ? 2 : int(st.CostPostFlag.size());
        if (st.Flag == prefisso && !s.trimmed().isEmpty()) {
            s = st.CostPostFlag + s;
            st.OkStCost = st.Flag;
            c.Ncv = int16_t(c.Ncv + cresce);
        } else if (st.Nflag == QLatin1String("N")) {
            return QString();
        } else {
            s.clear();
            c.Ncv = int16_t(c.Ncv + cresce);
        }
        if (var == 284) {
            formatta(s, modo);
            s = Testo(azienda[1], 138, 2);
        }
    }
    return formatta(s, modo);
}

// ---------------------------------------------------------------- body rows and print pass

void Documenti::impostaRiferimento(int16_t riga)
{
    const bool bolla = m.TipoDoc == 0;
    const QByteArray& t = testata();
    const QString data = QString::number(Lungo(t, bolla ? 44 : 12));
    ScriviTesto(RecMovmag, 0, 1, QStringLiteral(" "));
    ScriviTesto(RecMovmag, 51, 3, bolla ? Testo(t, 1, 3) : QStringLiteral("1") + m.RegIvaV);
    ScriviTesto(RecMovmag, 54, 8, data);
    ScriviTesto(RecMovmag, 62, 1, Testo(t, 4, 1));
    ScriviTesto(RecMovmag, 63, 6, Testo(t, 5, 6));
    ScriviTesto(RecMovmag, 69, 1, bolla ? Testo(t, 11, 1) : QStringLiteral("F"));
    ScriviTesto(RecMovmag, 70, 8, data);
    ScriviTesto(RecMovmag, 78, 1, QStringLiteral("0"));
    ScriviTesto(RecMovmag, 79, 3, Testo(t, bolla ? 41 : 18, 3));
    ScriviTesto(RecMovmag, 82, 3, vb::Format(riga, u"000"));
}

bool Documenti::letturaRiga(int16_t riga)
{
    impostaRiferimento(riga);
    return leggi(RecMovmag, host::file::MOVMAG, 2);
}

int16_t Documenti::scansioneRighe()
{
    int16_t conta = 0;
    for (;;) {
        const bool letta = letturaRiga(PMovMag);
        ++PMovMag;
        if (!letta || PMovMag > 1000)
            break;
        if (m.tstampa == 2 || m.tstampa == 3) {
            ++conta;
            continue;
        }
        const QString codArt = Testo(RecMovmag, 10, 13);
        if (speciale(codArt, kDCMF))
            continue;
        if (LeggiArticolo(codArt)) {
            if (m.SoloArtVino && CercaCatVino(Testo(RecAngart, 119, 13)).isEmpty())
                continue;
            const QString scelto = (m.Gruppo + m.Sottogruppo).trimmed();
            if (!scelto.isEmpty()) {
                const bool uguale = (Testo(RecAngart, 92, 2) + Testo(RecAngart, 94, 3)).trimmed() == scelto;
                if (m.EsclusoGruppoMerc ? uguale : !uguale)
                    continue;
            }
        }
        OrdMovMag << Testo(RecAngart, 464, 8) + vb::Format(Lungo(RecMovmag, 132), u"000000") + codArt +
                         Testo(RecMovmag, 23, 8) + Testo(RecMovmag, 31, 8) + Testo(RecMovmag, 39, 1) +
                         Testo(RecMovmag, 40, 6) + Testo(RecMovmag, 4, 6) + Testo(RecMovmag, 46, 5) +
                         Testo(RecMovmag, 1, 3);
        ++conta;
    }
    OrdMovMag.sort();
    return conta;
}

int16_t Documenti::raggruppa(bool& fermo)
{
    int16_t n = 0;
    fermo = false;
    for (const QString& linea : std::as_const(OrdMovMag)) {
        RecMovmag = vuoto(rec::RecMovmag::type);
        ScriviTesto(RecMovmag, 1, 3, linea.mid(61, 3));
        ScriviTesto(RecMovmag, 4, 6, linea.mid(50, 6));
        ScriviTesto(RecMovmag, 10, 13, linea.mid(14, 13));
        ScriviTesto(RecMovmag, 23, 8, linea.mid(27, 8));
        ScriviTesto(RecMovmag, 31, 8, linea.mid(35, 8));
        ScriviTesto(RecMovmag, 39, 1, linea.mid(43, 1));
        ScriviTesto(RecMovmag, 40, 6, linea.mid(44, 6));
        ScriviTesto(RecMovmag, 46, 5, linea.mid(56, 5));
        if (!leggi(RecMovmag, host::file::MOVMAG, 1)) {
            // Another row's data would print in its place: the row is left out, and the user told.
            ui::messageBox(QStringLiteral("Errore nella lettura dei Movimenti di magazzino "), kTitolo, ui::Buttons::OK,
                           ui::Icon::Information);
            continue;
        }
        const double quantita = Doppio(RecMovmag, 216);
        const QString descr2 = Testo(RecMovmag, 177, 30);
        double colli = 0;
        int16_t pezzi = 0;
        try {
            if (StPezzi != QLatin1String("NO") && !descr2.trimmed().isEmpty()) {
                colli = vb::CLng(std::fabs(NumeroVirgola(descr2.mid(PosPezzi - 1, 9).trimmed())));
                pezzi = vb::CInt(vb::ValOZero(descr2.mid(PosPezzi + 10, 3).trimmed()));
            } else {
                colli = Intero(RecMovmag, 256);
                pezzi = colli > 0 ? int16_t(std::floor(quantita / colli)) : 0;
            }
        } catch (const std::overflow_error&) {
            colli = 0;
            pezzi = 0;
        }
        const QString codArt = Testo(RecMovmag, 10, 13);
        if (!LeggiArticolo(codArt))
            ui::messageBox(QStringLiteral("L'articolo ") + codArt.trimmed() +
                               QStringLiteral(" di una riga del documento non è presente in archivio: la riga è stampata "
                                              "senza i dati dell'articolo."),
                           kTitolo, ui::Buttons::OK, ui::Icon::Exclamation);
        const QString nomenclatura = Testo(RecAngart, 464, 8);
        const float capacita = Singolo(RecAngart, 80);
        const float qtaSec = float(quantita * capacita);
        const float netto = float(quantita * Singolo(RecAngart, 88));
        const float lordo = float(quantita * Singolo(RecAngart, 84));
        if (m.XNomenclatura && n > 0 && nomenclatura.trimmed() == RigheCorpo[size_t(n)].CodNomenclatura.trimmed()) {
            RigaCorpo& r = RigheCorpo[size_t(n)];
            r.Quantita += quantita;
            r.Colli += colli;
            r.QtaSecondaria += qtaSec;
            r.PesoNetto += netto;
            r.PesoLordo += lordo;
            continue;
        }
        if (n >= 100) {
            ui::messageBox(QStringLiteral("Il documento ha più di 100 righe da stampare. Impossibile proseguire."), kTitolo,
                           ui::Buttons::OK, ui::Icon::Information);
            fermo = true;
            return n;
        }
        RigaCorpo& r = RigheCorpo[size_t(++n)];
        r.CodArt = codArt;
        r.CodNomenclatura = nomenclatura;
        r.DescrRiga1 = Testo(RecMovmag, 147, 30);
        r.DescrRiga2 = descr2;
        for (int k = 1; k <= 100; ++k) {
            const QString& l = TabellaNomenclature[size_t(k)];
            const double codice = vb::ValOZero(QStringLiteral("0") + l.mid(1, 8).trimmed());
            if (codice == 0)
                break;
            if (codice == vb::ValOZero(QStringLiteral("0") + nomenclatura.trimmed())) {
                r.DescrNomencl1 = l.mid(10, 30);
                r.DescrNomencl2 = l.mid(41, 30);
                break;
            }
        }
        r.UnMisRiga = Testo(RecMovmag, 207, 2);
        r.UnMisSecondaria = Testo(RecAngart, 76, 2);
        r.Quantita = quantita;
        r.Colli = colli;
        r.PezziPerCollo = pezzi;
        r.QtaSecondaria = qtaSec;
        r.PesoNetto = netto;
        r.PesoLordo = lordo;
        r.GradoAlcolico = vb::ValOZero(QStringLiteral("0") + Testo(RecAngart, 407, 6).trimmed());
        r.Moltiplicatore = capacita;
        r.Colore = Testo(RecAngart, 413, 9);
    }
    return n;
}

bool Documenti::EsaminaMovMag(const Uscita& uscita)
{
    RigheCorpo.fill(RigaCorpo{});
    int16_t LineaCorpo = 0, NrigheCorpo = 0, NrigheMovim = 0;
    QString AltriParCor;
    PMovMag = 0;
    npag = 0;
    int indice = 0;
    int16_t Errore = 0, NrigheModulo = 0;
    Verifica_ApreFileImg(Errore, 0, NrigheModulo);
    if (Errore == 1)
        return false;
    OrdMovMag.clear();
    const int16_t trovate = scansioneRighe();
    if (trovate == 0) {
        ui::beep();
        ui::messageBox(QStringLiteral("Non ci sono righe del documento scelto che soddisfano le selezioni impostate"),
                       kTitolo, ui::Buttons::OK, ui::Icon::Information);
        if (fuoco)
            fuoco(QStringLiteral("NumeroBolla"));
        return false;
    }
    int righe = trovate;
    const bool vino = m.tstampa == 0 || m.tstampa == 1;
    if (vino) {
        bool fermo = false;
        righe = raggruppa(fermo);
        if (fermo)
            return false;
    }
    const bool paginaStampante = m.dstampa == 0 && !m.Etichette;
    const auto modulo = [&](int L) { return L >= 1 && L < RigheModulo.size() ? RigheModulo[L] : QString(); };
    const auto scrivi = [&](QString r) { uscita.riga(r); };
    bool erroreRilettura = false;
    QString RigaSt;
    for (int L = 1; L <= NrigheModulo; ++L) {
        if (L == 1)
            ++npag;
        EsaminaRiga(modulo(L), RigaSt, NrigheCorpo, NrigheMovim, AltriParCor, 0, 0, uscita);
        if (RigaSt == QLatin1String("CorpoBolla"))
            LineaCorpo = int16_t(L);
        if (LineaCorpo == 0) {
            scrivi(RigaSt);
            continue;
        }
        const int perPagina = NrigheMovim > 0 ? NrigheCorpo / NrigheMovim : 0;
        for (int k = 0; k < perPagina; ++k) {
            L = LineaCorpo;
            ++indice;
            if (indice > righe) {
                for (int r = 0; r < NrigheMovim; ++r) {
                    ++L;
                    scrivi(QString());
                }
                continue;
            }
            bool letta = true;
            if (!vino) {
                letta = letturaRiga(int16_t(indice - 1));
                if (!letta) {
                    RecMovmag = vuoto(rec::RecMovmag::type);
                    if (!erroreRilettura)
                        ui::messageBox(QStringLiteral("Errore nella lettura dei Movimenti di magazzino "), kTitolo,
                                       ui::Buttons::OK, ui::Icon::Information);
                    erroreRilettura = true;
                }
            }
            for (int r = 0; r < NrigheMovim; ++r) {
                ++L;
                if (!letta) {
                    scrivi(QString());
                    continue;
                }
                EsaminaRiga(modulo(L), RigaSt, NrigheCorpo, NrigheMovim, AltriParCor, int16_t(indice), 0, uscita);
                scrivi(RigaSt);
            }
        }
        LineaCorpo = 0;
        if (righe > indice) {
            for (int j = L; j <= NrigheModulo; ++j) {
                if (modulo(j).contains(QLatin1String("F98")))
                    EsaminaRiga(modulo(j), RigaSt, NrigheCorpo, NrigheMovim, AltriParCor, int16_t(indice), 1, uscita);
                else
                    EsaminaRiga(QString(), RigaSt, NrigheCorpo, NrigheMovim, AltriParCor, int16_t(indice), 0, uscita);
                scrivi(RigaSt);
            }
            if (paginaStampante && uscita.nuovaPagina)
                uscita.nuovaPagina();
            L = 0;
        }
    }
    if (paginaStampante && uscita.nuovaPagina)
        uscita.nuovaPagina();
    return true;
}

}  // namespace cellarix::velmpdoc
