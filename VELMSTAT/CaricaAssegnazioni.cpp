// velmstat-assegnazioni FILE.jsonl: stores agents' yearly assignments into the agents' database of
// the company CELLARIX_WINDIR names, creating it when missing. One row a line:
//   {"Anno": "2025", "CodAgente": "000901", "CodArticolo": "RCV20230750", "Assegnato": 120,
//    "Variazioni": 0, "Impegnato": 0, "Venduto": 98, "Disponibile": 22, "DataAggiornamento": "20251231"}
// The rows go through the program's own store, agent and article at a time as the assignments form
// saves them, so the years are programmed as the form programs them. The whole file is checked before
// anything is stored; a row already there is updated.
#include "VELMSTAT/Assegnazioni.h"
#include "VELMSTAT/Formati.h"
#include "platform/db/Database.h"
#include "platform/db/SegnoRiparazione.h"
#include "platform/ui/UiRecorder.h"
#include "platform/win/FileLetto.h"
#include "platform/win/Windows.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextStream>

#include <map>
#include <set>
#include <utility>

using namespace cellarix;
using namespace cellarix::velmstat;

namespace {

QString testo(const QJsonObject& o, const char* campo, int larghezza, QString& errore)
{
    const QJsonValue v = o.value(QLatin1String(campo));
    const QString t = v.toString();
    if (errore.isEmpty() && (!v.isString() || t.trimmed().isEmpty() || t.size() > larghezza))
        errore = QStringLiteral("%1: a text of 1 to %2 characters").arg(QLatin1String(campo)).arg(larghezza);
    return t;
}

double numero(const QJsonObject& o, const char* campo, QString& errore)
{
    const QJsonValue v = o.value(QLatin1String(campo));
    if (errore.isEmpty() && !v.isUndefined() && !v.isDouble())
        errore = QStringLiteral("%1: not a number").arg(QLatin1String(campo));
    return v.toDouble();
}

bool leggi(const QString& percorso, QList<RigaAssegnazione>& righe, QString& errore)
{
    QFile file;
    QString perche;
    if (!win::apriPerLeggere(file, percorso, &perche)) {
        errore = percorso + QStringLiteral(": ") + perche;
        return false;
    }
    std::set<std::tuple<QString, QString, QString>> chiavi;
    std::set<QString> anni;
    int n = 0;
    while (!file.atEnd()) {
        const QByteArray linea = file.readLine().trimmed();
        ++n;
        if (linea.isEmpty())
            continue;
        QJsonParseError json;
        const QJsonObject o = QJsonDocument::fromJson(linea, &json).object();
        QString motivo = json.error == QJsonParseError::NoError ? QString() : json.errorString();
        RigaAssegnazione r;
        r.Anno = testo(o, "Anno", 4, motivo);
        r.CodAgente = testo(o, "CodAgente", 6, motivo);
        r.CodArticolo = testo(o, "CodArticolo", 13, motivo);
        r.Assegnato = numero(o, "Assegnato", motivo);
        r.Variazioni = numero(o, "Variazioni", motivo);
        r.Impegnato = numero(o, "Impegnato", motivo);
        r.Venduto = numero(o, "Venduto", motivo);
        r.Disponibile = numero(o, "Disponibile", motivo);
        r.DataAggiornamento = QDate::fromString(o.value(QLatin1String("DataAggiornamento")).toString(),
                                                QStringLiteral("yyyyMMdd"));
        if (motivo.isEmpty() && (r.Anno.size() != 4 || r.Anno.toInt() < 1000))
            motivo = QStringLiteral("Anno: not a year");
        if (motivo.isEmpty() && !r.DataAggiornamento.isValid())
            motivo = QStringLiteral("DataAggiornamento: not a date AAAAMMGG");
        if (motivo.isEmpty() && !chiavi.insert({r.Anno, r.CodAgente, r.CodArticolo}).second)
            motivo = QStringLiteral("the year, agent and article of an earlier line");
        if (!motivo.isEmpty()) {
            errore = QStringLiteral("%1:%2: %3").arg(percorso).arg(n).arg(motivo);
            return false;
        }
        anni.insert(r.Anno);
        righe << r;
    }
    // The store programs at most as many years as it has slots; more would be left out unseen.
    if (anni.size() > static_cast<size_t>(kSlotAnni)) {
        errore = QStringLiteral("%1: more than %2 years").arg(percorso).arg(kSlotAnni);
        return false;
    }
    return true;
}

// The boxes the store shows, kept as the sentences they say: a box's lines joined into one, with no
// beep, icon or title of the desktop's.
class Messaggi : public ui::UiRecorder {
public:
    QStringList testi;
    ui::Answer messageBox(const ui::BoxRequest& box) override
    {
        QStringList righe;
        for (const QString& r : box.text.split(QRegularExpression(QStringLiteral("\\r\\n|\\n\\r|\\r|\\n"))))
            if (!r.trimmed().isEmpty())
                righe << r.trimmed();
        testi << righe.join(u' ');
        return ui::UiRecorder::messageBox(box);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("VELMSTAT"));
    QTextStream err(stderr);
    const QStringList argomenti = app.arguments().mid(1);
    if (argomenti.size() != 1) {
        err << "usage: velmstat-assegnazioni FILE.jsonl\n";
        return 2;
    }
    QList<RigaAssegnazione> righe;
    QString errore;
    if (!leggi(argomenti[0], righe, errore)) {
        err << "velmstat-assegnazioni: " << errore << '\n';
        return 1;
    }

    // The store reports through message boxes; here their sentences become the tool's error output.
    Messaggi messaggi;
    ui::ScopedUi scoped(messaggi);
    const auto fallito = [&] {
        for (const QString& testo : std::as_const(messaggi.testi))
            err << "velmstat-assegnazioni: " << testo << '\n';
        if (messaggi.testi.isEmpty())
            err << "velmstat-assegnazioni: Nessuna assegnazione caricata.\n";
        return 1;
    };
    Assegnazioni& store = assegnazioni();
    // Whatever way the run ends, the database is closed before the tool does.
    const struct Chiusura {
        Assegnazioni& store;
        ~Chiusura() { store.ChiudiFilesDb(); }
    } chiusura{store};
    try {
        if (!store.VerificaDbAssegnazioni())
            return fallito();
        store.ApriDbAssegnazioni();

        // A repair's lost assignments wait for the user's choice (SegnoRiparazione.h): nothing is loaded over them.
        if (const auto segno = db::segnoRiparazione(win::resolvePath(store.PercorsoDbAgenti))) {
            err << "velmstat-assegnazioni: " << db::rifiutoPerSegno(*segno, QStringLiteral("Nessuna assegnazione caricata"))
                << '\n';
            return 1;
        }
        std::map<std::pair<QString, QString>, QList<RigaAssegnazione>> perAgente;
        for (const RigaAssegnazione& r : std::as_const(righe))
            perAgente[{r.CodAgente, r.CodArticolo}] << r;
        for (const auto& [chiave, anni] : perAgente) {
            store.CodAgenteSel = chiave.first;
            store.CodArticoloSel = chiave.second;
            for (int k = 0; k < kSlotAnni; ++k) {
                const bool usato = k < anni.size();
                const RigaAssegnazione r = usato ? anni[k] : RigaAssegnazione{};
                // An empty VettAnniDb asks the save to program the year when the store lacks it.
                store.VettAnniDb[k].clear();
                store.VettAnno[k] = r.Anno;
                store.VettAssegnato[k] = TestoRegionale(r.Assegnato);
                store.VettVariazioni[k] = TestoRegionale(r.Variazioni);
                store.VettImpegnato[k] = TestoRegionale(r.Impegnato);
                store.VettVenduto[k] = TestoRegionale(r.Venduto);
                store.VettDisponibile[k] = TestoRegionale(r.Disponibile);
                store.VettDataAgg[k] = usato ? r.DataAggiornamento.toString(QStringLiteral("dd/MM/yyyy")) : kDataVuota;
            }
            if (!store.SalvaAssegnazioni(0))
                return fallito();
        }
        store.ChiudiFilesDb();
    } catch (const db::DbError& e) {
        err << "velmstat-assegnazioni: " << win::displayPath(store.PercorsoDbAgenti) << ": " << e.what() << '\n';
        return 1;
    }
    // The file as every message of the suite names it: the path the system reads and writes.
    QTextStream(stdout) << "velmstat-assegnazioni: " << righe.size() << " rows in "
                        << win::displayPath(store.PercorsoDbAgenti) << '\n';
    return 0;
}
