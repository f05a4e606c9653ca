#pragma once
// The benchmark's cases: the kinds of company generated, the programs run on them with their UI
// scripts, and each case's job floor with what of the program's output it is checked on.
#include "bench/AziendaBolle.h"
#include "bench/AziendaCommercializzazione.h"
#include "bench/AziendaEsportazione.h"
#include "bench/AziendaStatistiche.h"
#include "bench/AziendaPulizia.h"
#include "bench/AziendeElenchi.h"
#include "bench/AziendeRegistri.h"
#include "bench/AziendaVuoti.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace cellarix::bench {

constexpr qintptr H = 1;

// The PDF printer, 66 lines a page, compressed type: the text file is written as it would be printed.
inline void Stampante(const testing::TempCompany& azienda)
{
    azienda.stampantePdf({.lunghezza = 66, .alto = 1, .basso = 1});
}

// A kind of company: which movements, for which program.
struct Tipo {
    const char* nome;
    std::function<std::unique_ptr<AziendaGenerata>(int movimenti)> genera;
};

// The trade register's company, ignote of its movements on a causal it lacks.
inline std::unique_ptr<AziendaGenerata> Commercio(int movimenti, int ignote)
{
    auto a = std::make_unique<AziendaCommercializzazione>(H, movimenti, ignote);
    Stampante(a->azienda);
    a->azienda.scriviFile(a->azienda.cartellaWindows() + QStringLiteral("/CANTINA.INI"),
                          {QStringLiteral("[STAMPA REGISTRI CANTINA]")});
    return a;
}

inline const std::vector<Tipo>& Tipi()
{
    static const std::vector<Tipo> tipi{
        {"trade", [](int n) { return Commercio(n, 0); }},
        // The trade company with 1, 20 or 100 movements on a causal it lacks.
        {"trade, 1 unknown causal", [](int n) { return Commercio(n, 1); }},
        {"trade, 20 unknown causals", [](int n) { return Commercio(n, 20); }},
        {"trade, 100 unknown causals", [](int n) { return Commercio(n, 100); }},
        {"statistics", [](int n) -> std::unique_ptr<AziendaGenerata> {
             auto a = std::make_unique<AziendaStatistiche>(H, n);
             Stampante(a->azienda);
             return a;
         }},
        {"excise", [](int n) -> std::unique_ptr<AziendaGenerata> {
             auto a = std::make_unique<AziendaAccise>(H, n);
             Stampante(a->azienda);
             // Deposit 001: a guarantee of 50,000, nothing printed yet. Each shipment takes 1,000 or
             // 2,000 of the balance and none comes back: some 750,000 of them take it past the nine
             // digits the register holds (every later shipment then left out, each with its box), so a
             // company larger than 100,000 has a guarantee that grows with its shipments, as a winery
             // of that size has.
             const qint64 garanzia = n <= 100000 ? 50000 : qint64(n) * 700;
             a->azienda.scriviFile(a->azienda.cartellaArchivi() + QStringLiteral("/VE___PRW.TXT"),
                                   {QStringLiteral("[GESTIONE REGISTRI ACCISE]"),
                                    QStringLiteral("Val_Depos_Garanzia001=%1").arg(garanzia),
                                    QStringLiteral("Val_Depos_UltimaSt001=%1").arg(garanzia, 10, 10, QLatin1Char('0')),
                                    QStringLiteral("Progr_RigaDeposito001=000000"),
                                    QStringLiteral("Data_Ultima_Stampa001=0"), QStringLiteral("Percent_CalcoloAccisa=10"),
                                    QStringLiteral("Arrotondamento_Accisa=1000"),
                                    QStringLiteral("ParteAlfaNumerica_DAA=D"), QStringLiteral("ParteAlfaNumerica_DAS=S"),
                                    QStringLiteral("ParteAlfaNumerica_XAB=X"),
                                    QStringLiteral("Codice_CausaleRientro=264")});
             return a;
         }},
        {"bottling", [](int n) -> std::unique_ptr<AziendaGenerata> {
             auto a = std::make_unique<AziendaImbottigliamento>(H, n);
             Stampante(a->azienda);
             return a;
         }},
        {"marks", [](int n) -> std::unique_ptr<AziendaGenerata> {
             auto a = std::make_unique<AziendaContrassegni>(H, n);
             Stampante(a->azienda);
             return a;
         }},
        {"clean-up", [](int n) -> std::unique_ptr<AziendaGenerata> {
             auto a = std::make_unique<AziendaPulizia>(H, n);
             Stampante(a->azienda);
             return a;
         }},
        {"articles", [](int n) -> std::unique_ptr<AziendaGenerata> {
             auto a = std::make_unique<AziendaArticoli>(H, n);
             Stampante(a->azienda);
             return a;
         }},
        {"customers", [](int n) -> std::unique_ptr<AziendaGenerata> {
             auto a = std::make_unique<AziendaClienti>(H, n);
             Stampante(a->azienda);
             return a;
         }},
        {"orders", [](int n) -> std::unique_ptr<AziendaGenerata> {
             auto a = std::make_unique<AziendaOrdini>(H, n);
             Stampante(a->azienda);
             return a;
         }},
        {"export", [](int n) -> std::unique_ptr<AziendaGenerata> {
             auto a = std::make_unique<AziendaEsportazione>(H, n);
             // The export's own printer: without it the program asks for one before its form shows.
             ScriviStringaIni(QStringLiteral("Stampa Bolle Cellarix"), QStringLiteral("printer"),
                              QStringLiteral("PDF,PDF,FILE:"), a->azienda.cartellaWindows() + QStringLiteral("/VASTRO.INI"));
             return a;
         }},
        {"delivery notes", [](int n) -> std::unique_ptr<AziendaGenerata> {
             auto a = std::make_unique<AziendaBolle>(H, n);
             Stampante(a->azienda);
             // The notes' own printer: without it the form waits for one before it shows.
             ScriviStringaIni(QStringLiteral("Stampa Bolle Cellarix"), QStringLiteral("printer"),
                              QStringLiteral("PDF,PDF,FILE:"), a->azienda.cartellaWindows() + QStringLiteral("/VASTRO.INI"));
             return a;
         }},
        {"empties", [](int n) -> std::unique_ptr<AziendaGenerata> {
             auto a = std::make_unique<AziendaVuoti>(H, n);
             Stampante(a->azienda);
             return a;
         }},
    };
    return tipi;
}

// The records a case is measured against: one scan of file in the order of key chiave.
struct Lettura {
    int16_t file = 8;
    int16_t chiave = 2;
};

// One case: a program, what it is asked, on which kind of company. cambia: the run changes the
// company, so each run starts from a fresh copy of it.
struct Prova {
    QString programma;
    QString caso;
    const char* tipo;
    bool cambia;
    QStringList righe;  // the UI script; a bare "savefile" names the output file
    Lettura lettura{};
    bool definitiva = false;  // a definitive print: measured against its durable floor too
    bool stampa = true;       // it prints to the file named in the script
    QString file = {};        // what it writes instead, in the company's folder (where it runs)
    // More of the script, from the company's size: a run that prints one document at a time.
    std::function<QStringList(int movimenti)> documenti = {};
    // The case measured against this one, run before it, and the name of their ratio: "PROGRAM
    // rapporto = MIN MEDIAN MAX" of the program's times, run by run.
    QString contro = {};
    QString rapporto = {};
    // The job floor: pavimento_<name> built from bench/pavimenti/<name>.cpp, its arguments after the
    // archive folder and the output file, and what of the program's output it must write (the whole
    // file without a filter). Set by Pavimenti().
    QString pavimento = {};
    QStringList argomentiPavimento = {};
    // The floor writes the store too (the export's marks): it runs on its own copy of the company's
    // archive folder as generated, whose store must end holding what the program's does.
    bool pavimentoScrive = false;
    std::function<QByteArray(const QByteArray&)> filtro = {};

    QString nome() const { return programma + u' ' + caso; }
    // A bare "savefile" names the output file; each "savefile+" the next of its parts, which the
    // run's file joins in their order once the program ended.
    QStringList script(const QString& file, int movimenti) const
    {
        QStringList s = righe;
        if (documenti)
            s += documenti(movimenti);
        int parte = 0;
        for (QString& r : s) {
            if (r == QLatin1String("savefile"))
                r = QStringLiteral("savefile ") + file;
            else if (r == QLatin1String("savefile+"))
                r = QStringLiteral("savefile ") + Parte(file, ++parte);
        }
        return s << QStringLiteral("close");
    }
    static QString Parte(const QString& file, int n) { return file + u'.' + cifre(n, 4); }
};

// The parts of a run's file joined into it, in their order, and removed; false when one is missing
// or the file was not written.
inline bool UnisciParti(const QString& file, int parti)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    bool tutte = true;
    for (int n = 1; n <= parti; ++n) {
        QFile p(Prova::Parte(file, n));
        if (!p.open(QIODevice::ReadOnly)) {
            tutte = false;
            continue;
        }
        tutte = f.write(p.readAll()) >= 0 && tutte;
        p.close();
        p.remove();
    }
    return tutte;
}

// The registers' period: the first day, unless it follows from the last definitive print, and the last.
inline QStringList Periodo(const char* campoInizio, const char* inizio, const char* campoFine, const char* fine)
{
    QStringList s;
    if (campoInizio)
        s << QStringLiteral("set %1 %2").arg(QLatin1String(campoInizio), QLatin1String(inizio))
          << QStringLiteral("key %1 Tab").arg(QLatin1String(campoInizio));
    return s << QStringLiteral("set %1 %2").arg(QLatin1String(campoFine), QLatin1String(fine))
             << QStringLiteral("key %1 Tab").arg(QLatin1String(campoFine));
}

inline void Pavimenti(std::vector<Prova>& prove);

inline std::vector<Prova> Prove()
{
    const QStringList prova{QStringLiteral("option dstampa 2"), QStringLiteral("savefile"), QStringLiteral("click CmdOK")};
    // The two questions before a definitive print.
    const QStringList conferme{QStringLiteral("answer Yes"), QStringLiteral("answer Yes")};
    const QStringList commercio = Periodo("TData", "01/01/2025", "TDataF", "31/12/2025");
    const QStringList accise = Periodo("TData", "01/01/2016", "TDataF", "31/12/2016");
    const QStringList imbottigliamento = Periodo(nullptr, nullptr, "TDataF", "31/12/2016");
    const QStringList contrassegni = Periodo(nullptr, nullptr, "TdataF", "31/12/2026");
    const QString test = QStringLiteral("test print"), definitiva = QStringLiteral("definitive print");
    const QString tstampa = QStringLiteral("option Tstampa 1");
    std::vector<Prova> prove{
        {QStringLiteral("VELMRTRA"), test, "trade", false, commercio + prova},
        {QStringLiteral("VELMRTRA"), definitiva, "trade", true, commercio + QStringList{tstampa} + conferme + prova},
        {QStringLiteral("VELMREXC"), test, "excise", false, accise + prova},
        {QStringLiteral("VELMREXC"), definitiva, "excise", true, accise + QStringList{tstampa} + conferme + prova},
        {QStringLiteral("VELMRBOT"), test, "bottling", false, imbottigliamento + prova},
        {QStringLiteral("VELMRBOT"), definitiva, "bottling", true,
         imbottigliamento + QStringList{QStringLiteral("option tstampa 1")} + conferme + prova},
        {QStringLiteral("VELMRSTP"), test, "marks", false, contrassegni + prova},
        {QStringLiteral("VELMRSTP"), definitiva, "marks", true, contrassegni + QStringList{tstampa} + conferme + prova},
    };
    // Two calendar years, as the statistics compare a period with the one before.
    const QStringList anni{QStringLiteral("set TData_0 01012025"), QStringLiteral("set TDataF_0 31122025"),
                           QStringLiteral("set TData_1 01012024"), QStringLiteral("set TDataF_1 31122024"),
                           QStringLiteral("key TDataF_1 Tab")};
    const char* statistiche[] = {"Generale per mese", "Per Agente",      "Categorie Clienti",
                                 "Per Prodotto",      "Agente-Prodotto", "Cat.Clienti-Prodotto"};
    for (int i = 0; i < 6; ++i)
        // Agente-Prodotto stores what it found in the agents' database.
        prove.push_back({QStringLiteral("VELMSTAT"), QString::fromUtf8(statistiche[i]), "statistics", i == 4,
                         anni + QStringList{QStringLiteral("option tstampa %1").arg(i)} + prova});
    for (Prova& p : prove)
        p.definitiva = p.caso == definitiva;
    // The trade register's definitive print where k movements ask about their causal, each answered Yes
    // (the movement is left out), set beside the print that asks nothing.
    for (const auto& [k, tipo] : {std::pair{1, "trade, 1 unknown causal"}, std::pair{20, "trade, 20 unknown causals"},
                                  std::pair{100, "trade, 100 unknown causals"}}) {
        Prova p{QStringLiteral("VELMRTRA"), QStringLiteral("definitive print, %1 question%2").arg(k).arg(k == 1 ? "" : "s"), tipo, true,
                commercio + QStringList{tstampa} + conferme + QStringList(k, QStringLiteral("answer Yes")) + prova};
        p.definitiva = true;
        p.contro = QStringLiteral("VELMRTRA definitive print");
        p.rapporto = QStringLiteral("none / %1 question%2").arg(k).arg(k == 1 ? "" : "s");
        prove.push_back(p);
    }

    const auto colonne = [](int da, int a) {
        QStringList s;
        for (int i = da; i <= a; ++i)
            s << QStringLiteral("check DatiInStampa_%1 1").arg(i);
        return s;
    };
    // Every column of the article and of its other data, two price lists with their discounts; the
    // lines are wider than a page, and the run is told to keep them so. A listing stores its columns'
    // order, which the next run's ticks would change: each run starts from the company as generated.
    const QStringList articoli = colonne(0, 24) + QStringList{QStringLiteral("click AltreSel")} + colonne(0, 30) +
                                 QStringList{QStringLiteral("check DatiInStampa_35 1"), QStringLiteral("set Listino_0 01"),
                                             QStringLiteral("set Listino_1 02"), QStringLiteral("check StampaSconti 1"),
                                             QStringLiteral("click CmdOK"), QStringLiteral("set Ndec 2"),
                                             QStringLiteral("answer No")};
    prove.push_back({QStringLiteral("VELMLART"), QStringLiteral("listing"), "articles", true, articoli + prova, {1, 1}});
    // Every column of the common master, of the customer and of the free fields.
    const QStringList clienti = colonne(0, 19) + QStringList{QStringLiteral("click CampiCliFor")} + colonne(0, 24) +
                                QStringList{QStringLiteral("click CmdOK"), QStringLiteral("click CampiLiberi")} +
                                colonne(0, 7) + colonne(10, 17) +
                                QStringList{QStringLiteral("click CmdOK"), QStringLiteral("option Cli_For 0")};
    prove.push_back({QStringLiteral("VELMLPAR"), QStringLiteral("listing"), "customers", true, clienti + prova, {0, 1}});
    // The look-up (F4) of the customers from the first code of the range, left without a choice.
    prove.push_back({QStringLiteral("VELMLPAR"), QStringLiteral("look-up"), "customers", false,
                     {QStringLiteral("option Cli_For 0"), QStringLiteral("key Da_Codice F4"), QStringLiteral("click CmdAnnulla")},
                     {0, 1},
                     false,
                     false});
    // The duplicates of deposit 001 over the two years, without a listing.
    prove.push_back({QStringLiteral("VELMTOOL"), QStringLiteral("clean-up"), "clean-up", true,
                     {QStringLiteral("answer Yes"), QStringLiteral("click SceltaLAvoro_3"),
                      QStringLiteral("set DaData 01/01/2024"), QStringLiteral("set AData 31/12/2025"),
                      QStringLiteral("set Deposito_0 001"), QStringLiteral("check Doppi 1"),
                      QStringLiteral("option dstampa 2"), QStringLiteral("click CmdOK"), QStringLiteral("click CmdExit")},
                     {8, 2},
                     false,
                     false});
    prove.push_back({QStringLiteral("VELMAGOR"), QStringLiteral("commitments"), "orders", false,
                     QStringList{QStringLiteral("set TData 01/01/2026"), QStringLiteral("set TDataF 31/12/2026")} + prova,
                     {23, 1}});
    // A dealer's year of invoices of its points of sale in layout 00, each marked as exported.
    Prova esporta{QStringLiteral("VELMEXPO"), QStringLiteral("export 00"), "export", true,
                  {QStringLiteral("select F_BREM BREM"), QStringLiteral("set TData 01012025"), QStringLiteral("key TData Tab"),
                   QStringLiteral("set TDataF 31122025"), QStringLiteral("key TDataF Tab"), QStringLiteral("set Da_Num_Doc 1"),
                   QStringLiteral("set A_Num_Doc 999999"), QStringLiteral("set Nome_File brem.txt"),
                   QStringLiteral("check Tipo_Fatt_1 1"), QStringLiteral("option dstampa 2"), QStringLiteral("click CmdOK")},
                  {8, 2}};
    esporta.file = QStringLiteral("brem.txt");
    // Its marks are durable writes, as a definitive print's.
    esporta.definitiva = true;
    prove.push_back(esporta);
    // A thousand delivery notes spread over the year printed one after the other, each to a file.
    Prova bolle{QStringLiteral("VELMPDOC"), QStringLiteral("1,000 delivery notes"), "delivery notes", false,
                {QStringLiteral("option tstampa 2"), QStringLiteral("option dstampa 2"), QStringLiteral("set AlfaBolla B")}};
    bolle.documenti = [](int movimenti) {
        const int tutte = (movimenti + AziendaBolle::Righe - 1) / AziendaBolle::Righe, stampate = std::min(1000, tutte);
        QStringList s;
        for (int k = 0; k < stampate; ++k)
            s << QStringLiteral("set NumeroBolla %1").arg(1 + qint64(k) * tutte / stampate)
              << QStringLiteral("key NumeroBolla Tab") << QStringLiteral("savefile+") << QStringLiteral("click CmdOK");
        return s;
    };
    prove.push_back(bolle);
    // The same notes each into the one file: what a print pays for the files already in its folder.
    Prova unFile = bolle;
    unFile.caso = QStringLiteral("1,000 delivery notes, one file");
    unFile.documenti = [documenti = bolle.documenti](int movimenti) {
        QStringList s = documenti(movimenti);
        s.replaceInStrings(QRegularExpression(QStringLiteral("^savefile\\+$")), QStringLiteral("savefile"));
        return s;
    };
    unFile.contro = bolle.nome();
    unFile.rapporto = QStringLiteral("1,000 notes, 1,000 files / one file");
    prove.push_back(unFile);
    // Every empties movement of the year, by customer and empty.
    prove.push_back({QStringLiteral("VELMPEMP"), QStringLiteral("statement"), "empties", false,
                     QStringList{QStringLiteral("option tstampa 0")} + Periodo("TData", "01/01/2025", "TDataF", "31/12/2025") +
                         prova});
    Pavimenti(prove);
    return prove;
}

// The lines of a printed file that tieni keeps, each with its line end.
inline QByteArray RigheScelte(const QByteArray& tutto, const std::function<bool(QByteArrayView)>& tieni)
{
    QByteArray scelte;
    for (qsizetype da = 0; da < tutto.size();) {
        qsizetype a = tutto.indexOf('\n', da);
        a = a < 0 ? tutto.size() : a + 1;
        const QByteArrayView riga(tutto.constData() + da, a - da);
        if (tieni(riga))
            scelte += riga;
        da = a;
    }
    return scelte;
}

// A register's line of a movement: its progressive number right-aligned in the first six places.
inline bool RigaMovimento(QByteArrayView r)
{
    if (r.size() < 8 || r[6] != '|' || r[5] < '0' || r[5] > '9')
        return false;
    return std::all_of(r.begin(), r.begin() + 6, [](char c) { return c == ' ' || (c >= '0' && c <= '9'); });
}

// Each case's job floor and what of the program's output it writes. Added to, never rewritten:
// each floor is one entry.
inline void Pavimenti(std::vector<Prova>& prove)
{
    struct Pavimento {
        const char* caso;
        const char* nome;
        QStringList argomenti;
        std::function<QByteArray(const QByteArray&)> filtro;
        bool scrive = false;  // it marks in the store what the program marks
    };
    const std::vector<Pavimento> pavimenti{
        // The movement lines and their lot lines, without the pages' headings and the summary.
        {"VELMRTRA test print", "velmrtra_prova", {QStringLiteral("001"), QStringLiteral("20250101"), QStringLiteral("20251231")},
         [](const QByteArray& t) {
             return RigheScelte(t, [](QByteArrayView r) {
                 return RigaMovimento(r) || (r.size() > 35 && r.sliced(25, 10) == "Lotto N.: " && r.startsWith("      |"));
             });
         }},
        // The movement lines, without the pages' headings, the carried balances and the legend.
        {"VELMREXC test print", "velmrexc_prova", {QStringLiteral("001"), QStringLiteral("20160101"), QStringLiteral("20161231")},
         [](const QByteArray& t) { return RigheScelte(t, RigaMovimento); }},
        // The movement lines with their lot and causal lines, without the headings and the summary.
        {"VELMRBOT test print", "velmrbot_prova", {QStringLiteral("001"), QStringLiteral("20160101"), QStringLiteral("20161231")},
         [](const QByteArray& t) {
             return RigheScelte(t, [](QByteArrayView r) { return RigaMovimento(r) || r.startsWith("      |        |        |"); });
         }},
        // The movement lines, without the headings and the summary.
        {"VELMRSTP test print", "velmrstp_prova", {QStringLiteral("001"), QStringLiteral("20260101"), QStringLiteral("20261231")},
         [](const QByteArray& t) { return RigheScelte(t, RigaMovimento); }},
        // The export file byte for byte, and the invoices' marks in the store.
        {"VELMEXPO export 00", "velmexpo_00",
         {QStringLiteral("BREM"), QStringLiteral("000"), QStringLiteral("20250101"), QStringLiteral("20251231")}, {}, true},
        // The customers' lines, without the columns' titles that open a listing to a file.
        {"VELMLPAR listing", "velmlpar_elenco", {}, [](const QByteArray& t) {
             const qsizetype a = t.indexOf('\n');
             return a < 0 ? QByteArray() : t.sliced(a + 1);
         }},
        // The months' lines and the total's, without the headings and the rules.
        {"VELMSTAT Generale per mese", "velmstat_mese",
         {QStringLiteral("000"), QStringLiteral("20250101"), QStringLiteral("20251231"), QStringLiteral("20240101"),
          QStringLiteral("20241231")},
         [](const QByteArray& t) {
             static const QList<QByteArray> mesi = [] {
                 QList<QByteArray> m;
                 for (const char* n : {"Gennaio", "Febbraio", "Marzo", "Aprile", "Maggio", "Giugno", "Luglio", "Agosto",
                                       "Settembre", "Ottobre", "Novembre", "Dicembre", "Totale"})
                     m << '|' + QByteArray(n).leftJustified(9) + '|';
                 return m;
             }();
             return RigheScelte(t, [](QByteArrayView r) {
                 return r.size() > 11 && mesi.contains(r.first(11).toByteArray());
             });
         }},
        // The articles' lines and the total's: a code, then a quantity's figure (no heading's word).
        {"VELMSTAT Per Prodotto", "velmstat_prodotto",
         {QStringLiteral("000"), QStringLiteral("20250101"), QStringLiteral("20251231"), QStringLiteral("20240101"),
          QStringLiteral("20241231")},
         [](const QByteArray& t) {
             return RigheScelte(t, [](QByteArrayView r) {
                 return r.size() > 23 && r[0] == '|' && r[14] == '|' && r[23] == '|' && r[22] >= '0' && r[22] <= '9';
             });
         }},
        // The categories' lines and the total's: a row number, a description, then a quantity's figure.
        {"VELMSTAT Categorie Clienti", "velmstat_categorie",
         {QStringLiteral("000"), QStringLiteral("20250101"), QStringLiteral("20251231"), QStringLiteral("20240101"),
          QStringLiteral("20241231")},
         [](const QByteArray& t) {
             return RigheScelte(t, [](QByteArrayView r) {
                 return r.size() > 47 && r[0] == '|' && r[7] == '|' && r[38] == '|' && r[47] == '|' && r[6] >= '0' &&
                        r[6] <= '9' && r[46] >= '0' && r[46] <= '9';
             });
         }},
        // The agents' lines and the total's: a row number, a name, then a quantity's figure.
        {"VELMSTAT Per Agente", "velmstat_agente",
         {QStringLiteral("000"), QStringLiteral("20250101"), QStringLiteral("20251231"), QStringLiteral("20240101"),
          QStringLiteral("20241231")},
         [](const QByteArray& t) {
             return RigheScelte(t, [](QByteArrayView r) {
                 return r.size() > 55 && r[0] == '|' && r[5] == '|' && r[55] == '|' && r[54] >= '0' && r[54] <= '9' &&
                        std::all_of(r.begin() + 1, r.begin() + 5, [](char c) { return c >= '0' && c <= '9'; });
             });
         }},
        // Each agent's name line, its articles' lines and its total, the general total: no heading's
        // line holds a name where the code's column closes, nor a figure where a quantity ends.
        {"VELMSTAT Agente-Prodotto", "velmstat_agente_prodotto",
         {QStringLiteral("000"), QStringLiteral("20250101"), QStringLiteral("20251231"), QStringLiteral("20240101"),
          QStringLiteral("20241231")},
         [](const QByteArray& t) {
             return RigheScelte(t, [](QByteArrayView r) {
                 return r.size() > 24 && r[0] == '|' &&
                        (r[14] != '|' || (r[24] == '|' && r[23] >= '0' && r[23] <= '9'));
             });
         }},
        // Each category's line, its articles' lines and its total, the general total.
        {"VELMSTAT Cat.Clienti-Prodotto", "velmstat_categorie_prodotto",
         {QStringLiteral("000"), QStringLiteral("20250101"), QStringLiteral("20251231"), QStringLiteral("20240101"),
          QStringLiteral("20241231")},
         [](const QByteArray& t) {
             return RigheScelte(t, [](QByteArrayView r) {
                 if (r.size() <= 54 || r[0] != '|' || r[7] != '|')
                     return false;
                 return (r[54] == '|' && r[53] >= '0' && r[53] <= '9') ||
                        std::all_of(r.begin() + 1, r.begin() + 7, [](char c) { return c >= '0' && c <= '9'; });
             });
         }},
        // Each customer's line, its movements' lines and each empty's total, without the headings and
        // the rules: a movement's line has its document's date where the heading has its title.
        {"VELMPEMP statement", "velmpemp_estratto", {QStringLiteral("000"), QStringLiteral("20250101"), QStringLiteral("20251231")},
         [](const QByteArray& t) {
             return RigheScelte(t, [](QByteArrayView r) {
                 return r.startsWith("|Cliente  ") || (r.size() > 76 && r.startsWith("|") && r.sliced(66, 8) == "|Totale ") ||
                        (r.size() > 23 && r[0] == '|' && r[14] == '|' && r[17] == '/' && r[20] == '/' && r[23] == '|');
             });
         }},
        // The notes' whole file, the 1,000 parts joined; the notes' numbers as the case's script gives them.
        // Each note into a file of its own, as the program writes them.
        {"VELMPDOC 1,000 delivery notes", "velmpdoc_bolle",
         {QStringLiteral("000"), QStringLiteral("B"), QStringLiteral("1000"), QStringLiteral("parts")}, {}},
        // The articles' lines and their second descriptions' lines, without the columns' titles.
        {"VELMLART listing", "velmlart_elenco",
         {QStringLiteral("000"), QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("2"), QStringLiteral("0")},
         [](const QByteArray& t) {
             const qsizetype a = t.indexOf('\n');
             return a < 0 ? QByteArray() : t.sliced(a + 1);
         }},
        // The order rows' lines: a number and series, then the date (no agent's line, rule or total).
        {"VELMAGOR commitments", "velmagor_impegni",
         {QStringLiteral("000"), QStringLiteral("20260101"), QStringLiteral("20261231"), QStringLiteral("000001"),
          QStringLiteral("999999")},
         [](const QByteArray& t) {
             return RigheScelte(t, [](QByteArrayView r) {
                 return r.size() > 98 && r[0] == '|' && r[85] == '/' && r[87] == '|' && r[90] == '/' && r[98] == '|';
             });
         }},
    };
    for (const Pavimento& f : pavimenti)
        for (Prova& p : prove)
            if (p.nome() == QLatin1String(f.caso)) {
                p.pavimento = QLatin1String(f.nome);
                p.argomentiPavimento = f.argomenti;
                p.filtro = f.filtro;
                p.pavimentoScrive = f.scrive;
            }
}

}  // namespace cellarix::bench
