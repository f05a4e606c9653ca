#include "VELMSTAT/Assegnazioni.h"

#include "VELMSTAT/Formati.h"
#include "platform/db/Database.h"
#include "platform/ui/Ui.h"
#include "platform/win/Windows.h"
#include "shared/config/Configurazione.h"
#include "shared/helpers/CorsaNotata.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <set>

namespace cellarix::velmstat {

namespace {

const QString kErroreSalvataggio =
    QStringLiteral("La Situazione dell'agente NON è stata aggiornata in quanto si è verificato l'errore ");

QDate dataDelTesto(const QString& testo)
{
    const QDate data = QDate::fromString(testo.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!data.isValid())
        throw ErroreRuntime{13, QStringLiteral("Tipo non corrispondente")};
    return data;
}

bool senzaCifraIniziale(const QString& testo)
{
    static const QRegularExpression cifre(QStringLiteral("^\\s*(\\d+)"));
    const auto m = cifre.match(testo);
    return !m.hasMatch() || m.captured(1).toLongLong() == 0;
}

}  // namespace

Assegnazioni::Assegnazioni() = default;
Assegnazioni::~Assegnazioni() = default;

Assegnazioni& assegnazioni()
{
    static Assegnazioni store;
    return store;
}

bool Assegnazioni::VerificaDbAssegnazioni()
{
    PercorsoDbAgenti = PercorsoDbVuoti();
    if (isConfigError(PercorsoDbAgenti)) {
        ui::messageBox(PercorsoDbAgenti, QString(), ui::Buttons::OK, ui::Icon::None);
        return false;
    }
    PercorsoDbAgenti = PercorsoDbAgenti.left(PercorsoDbAgenti.size() - 7) + QStringLiteral("AGE.MDB");
    const QFileInfo file(win::resolvePath(PercorsoDbAgenti));
    // Something else under the store's name is never taken for a missing store to be created.
    if (file.exists() && !file.isFile()) {
        ui::messageBox(QStringLiteral("L'archivio agenti ") + win::displayPath(PercorsoDbAgenti) +
                           (file.isDir() ? QStringLiteral(" è una cartella e non un file di dati.")
                                         : QStringLiteral(" non è un file di dati.")) +
                           QStringLiteral(" Impossibile eseguire il Programma."),
                       QStringLiteral("Attenzione"), ui::Buttons::OK, ui::Icon::Exclamation);
        return false;
    }
    if (!file.exists() || file.isHidden())
        CreaDbAssegnazioni(PercorsoDbAgenti);
    return true;
}

const QList<db::TableDef>& Assegnazioni::SchemaDbAssegnazioni()
{
    static const QList<db::TableDef> schema{
        {QStringLiteral("esercizi"),
         {{QStringLiteral("Anno"), db::FieldType::Text, 4}},
         {{QStringLiteral("Ind_anno"), {QStringLiteral("Anno")}}}},
        {QStringLiteral("ASSEGNAZIONI"),
         {{QStringLiteral("Anno"), db::FieldType::Text, 4},
          {QStringLiteral("CodAgente"), db::FieldType::Text, 6},
          {QStringLiteral("CodArticolo"), db::FieldType::Text, 13},
          {QStringLiteral("Assegnato"), db::FieldType::Double},
          {QStringLiteral("Variazioni"), db::FieldType::Double},
          {QStringLiteral("Impegnato"), db::FieldType::Double},
          {QStringLiteral("Venduto"), db::FieldType::Double},
          {QStringLiteral("Disponibile"), db::FieldType::Double},
          {QStringLiteral("Data Aggiornamento"), db::FieldType::Date}},
         {{QStringLiteral("Ind_Agente"),
           {QStringLiteral("Anno"), QStringLiteral("CodAgente"), QStringLiteral("CodArticolo")}}}},
    };
    return schema;
}

void Assegnazioni::CreaDbAssegnazioni(const QString& percorso)
{
    db::Database::create(win::resolvePath(percorso), SchemaDbAssegnazioni(), db::kGeneralLocale);
}

void Assegnazioni::ApriDbAssegnazioni()
{
    try {
        db_ = db::Database::open(win::resolvePath(PercorsoDbAgenti));
        assegnazioni_ = db_->openTable(QStringLiteral("ASSEGNAZIONI"));
        esercizi_ = db_->openTable(QStringLiteral("ESERCIZI"));
        assegnazioni_->setIndex(QStringLiteral("Ind_Agente"));
        esercizi_->setIndex(QStringLiteral("Ind_anno"));
        db_->verify(SchemaDbAssegnazioni());
    } catch (const db::DbError&) {
        ChiudiFilesDb();
        throw;
    }
}

void Assegnazioni::ChiudiFilesDb()
{
    if (esercizi_)
        esercizi_->close();
    if (assegnazioni_)
        assegnazioni_->close();
    if (db_)
        db_->close();
    esercizi_.reset();
    assegnazioni_.reset();
    db_.reset();
}

bool Assegnazioni::aperto() const
{
    return db_ && db_->isOpen();
}

QStringList Assegnazioni::Esercizi() const
{
    QStringList anni;
    if (!esercizi_ || esercizi_->recordCount() == 0)
        return anni;
    esercizi_->moveFirst();
    while (!esercizi_->eof()) {
        anni << esercizi_->value(QStringLiteral("Anno")).toString();
        esercizi_->moveNext();
    }
    return anni;
}

int Assegnazioni::NumeroEsercizi() const
{
    if (anniLotto_ >= 0)
        return anniLotto_;
    return esercizi_ ? qMin(esercizi_->recordCount(), kSlotAnni) : 0;
}

Assegnazioni::Lotto::Lotto(Assegnazioni& a, const QString& cosa) : a_(a)
{
    if (!a_.aperto())
        return;
    try {
        if (!cosa.isEmpty() && a_.db_->transactionLevel() == 0)
            nota_ = NotaCorsa(*a_.db_, cosa);
        a_.db_->beginTrans();
    } catch (const db::DbError&) {
        // Locked by another workstation: each row waits for its own turn, and is stored as printed,
        // which needs no note.
        DimenticaNotaCorsa(*a_.db_, nota_);
        nota_.clear();
        return;
    }
    aperto_ = true;
    a_.anniLotto_ = -1;
    a_.anniLotto_ = a_.NumeroEsercizi();
}

Assegnazioni::Lotto::~Lotto()
{
    a_.anniLotto_ = -1;
    if (!aperto_ || !a_.aperto())
        return;
    aperto_ = false;
    try {
        a_.db_->rollback();
    } catch (const db::DbError&) {
        // The store undoes a transaction it could not roll back when the database closes.
    }
    // Annulled on a failure the run tells.
    DimenticaNotaCorsa(*a_.db_, nota_);
}

bool Assegnazioni::Lotto::Conferma()
{
    a_.anniLotto_ = -1;
    if (!aperto_ || !a_.aperto())
        return true;
    aperto_ = false;
    try {
        RitiraNotaCorsa(*a_.db_, nota_);
        a_.db_->commitTrans();
        return true;
    } catch (const db::DbError& e) {
        try {
            a_.db_->rollback();
        } catch (const db::DbError&) {
        }
        DimenticaNotaCorsa(*a_.db_, nota_);
        ui::beep();
        ui::messageBox(kErroreSalvataggio + QString::number(e.number()) + QLatin1Char('.') +
                           a_.DettaglioErrore(e.description()),
                       QString(), ui::Buttons::OK, ui::Icon::None);
        return false;
    }
}

QStringList Assegnazioni::AggiornamentiInterrotti()
{
    QStringList testi;
    if (!aperto())
        return testi;
    for (const CorsaInterrotta& c : CorseInterrotte(*db_))
        testi << QStringLiteral("La stampa della statistica ") + c.cosa + QStringLiteral(" iniziata il ") +
                     c.inizio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" alle ") +
                     c.inizio.toString(QStringLiteral("HH:mm")) +
                     QStringLiteral(" è stata interrotta prima di registrare l'aggiornamento delle assegnazioni degli "
                                    "agenti: le assegnazioni sono rimaste com'erano e non sono quelle dell'eventuale "
                                    "stampa. Ripetere la statistica.");
    return testi;
}

bool Assegnazioni::CaricaAnni()
{
    const QStringList anni = Esercizi();
    for (int k = 0; k < qMin<int>(anni.size(), kSlotAnni); ++k) {
        VettAnniDb[k] = anni[k];
        VettAnno[k] = anni[k];
    }
    return anni.size() > kSlotAnni;
}

void Assegnazioni::LeggiAssegnazioni()
{
    const int n = NumeroEsercizi();
    for (int k = 0; k < n; ++k) {
        assegnazioni_->seek({VettAnno[k], CodAgenteSel, CodArticoloSel});
        if (assegnazioni_->noMatch()) {
            VettAssegnato[k] = VettVariazioni[k] = VettImpegnato[k] = VettVenduto[k] = VettDisponibile[k] =
                QStringLiteral("0");
            VettDataAgg[k] = kDataVuota;
            continue;
        }
        const auto numero = [this](const char* campo) {
            return TestoRegionale(assegnazioni_->value(QString::fromLatin1(campo)).toDouble());
        };
        VettAnno[k] = assegnazioni_->value(QStringLiteral("Anno")).toString();
        VettAssegnato[k] = numero("Assegnato");
        VettVariazioni[k] = numero("Variazioni");
        VettImpegnato[k] = numero("Impegnato");
        VettVenduto[k] = numero("Venduto");
        VettDisponibile[k] = numero("Disponibile");
        const QVariant data = assegnazioni_->value(QStringLiteral("Data Aggiornamento"));
        VettDataAgg[k] = data.isNull() ? kDataVuota : data.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    }
}

bool Assegnazioni::SalvaAssegnazioni(int16_t modo)
{
    bool scritta = false;
    db_->beginTrans();
    try {
        std::set<QString> aggiunti;
        for (int k = 0; k < kSlotAnni; ++k) {
            const QString anno = VettAnno[k];
            if (anno.trimmed().isEmpty() || anno == VettAnniDb[k] || aggiunti.count(anno.trimmed()))
                continue;
            esercizi_->seek({anno});
            if (esercizi_->noMatch()) {
                db_->execute(QStringLiteral("Insert into ESERCIZI ([Anno]) values (?)"), {anno});
                aggiunti.insert(anno.trimmed());
                anniLotto_ = -1;
            }
        }
        for (int k = 0; k < kSlotAnni; ++k) {
            if (VettAnno[k].trimmed().isEmpty())
                continue;
            assegnazioni_->seek({VettAnno[k], CodAgenteSel, CodArticoloSel});
            const bool trovata = !assegnazioni_->noMatch();
            for (QString* v : {&VettAssegnato[k], &VettVariazioni[k], &VettImpegnato[k], &VettVenduto[k],
                               &VettDisponibile[k]})
                if (v->trimmed().isEmpty())
                    *v = QStringLiteral("0");
            if (VettDataAgg[k] == kDataVuota)
                VettDataAgg[k] = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));

            const double assegnato = NumeroRegionale(VettAssegnato[k]);
            const double variazioni = NumeroRegionale(VettVariazioni[k]);
            const double impegnato = NumeroRegionale(VettImpegnato[k]);
            const double venduto = NumeroRegionale(VettVenduto[k]);
            const double disponibile = NumeroRegionale(VettDisponibile[k]);
            if (!trovata) {
                if (assegnato == 0 && variazioni == 0 && impegnato == 0 && venduto == 0 &&
                    senzaCifraIniziale(VettDataAgg[k]))
                    continue;
                db_->execute(QStringLiteral("Insert into ASSEGNAZIONI ([Anno],[CodAgente],[CodArticolo],[Assegnato],"
                                            "[Variazioni],[Impegnato],[Venduto],[Disponibile],[Data Aggiornamento]) "
                                            "values (?,?,?,?,?,?,?,?,?)"),
                             {VettAnno[k], CodAgenteSel, CodArticoloSel, assegnato, variazioni, impegnato, venduto,
                              disponibile, dataDelTesto(VettDataAgg[k])});
            } else {
                db_->execute(QStringLiteral("Update ASSEGNAZIONI set [Assegnato]=?,[Variazioni]=?,[Impegnato]=?,"
                                            "[Venduto]=?,[Disponibile]=?,[Data Aggiornamento]=? "
                                            "WHERE [Anno]=? and [CodAgente]=? and [CodArticolo]=?"),
                             {assegnato, variazioni, impegnato, venduto, disponibile, dataDelTesto(VettDataAgg[k]),
                              VettAnno[k], CodAgenteSel, CodArticoloSel});
            }
            scritta = true;
        }
        if (modo == 1 && !scritta) {
            ui::beep();
            ui::messageBox(QStringLiteral("Occorre inserire almeno una riga "), QString(), ui::Buttons::OK,
                           ui::Icon::None);
        }
        db_->commitTrans();
    } catch (const db::DbError& e) {
        db_->rollback();
        ui::beep();
        ui::messageBox(kErroreSalvataggio + QString::number(e.number()) + QLatin1Char('.') +
                           DettaglioErrore(e.description()),
                       QString(), ui::Buttons::OK, ui::Icon::None);
        return false;
    } catch (const ErroreRuntime& e) {
        db_->rollback();
        ui::beep();
        ui::messageBox(kErroreSalvataggio + QString::number(e.numero) + QLatin1Char('.') +
                           DettaglioErrore(e.descrizione),
                       QString(), ui::Buttons::OK, ui::Icon::None);
        return false;
    }
    return scritta;
}

bool Assegnazioni::CompattaDbAssegnazioni(const std::function<void()>& primaDiRiaprire)
{
    ChiudiFilesDb();
    const QString percorso = win::resolvePath(PercorsoDbAgenti);
    bool riuscita = true;
    try {
        // The engine writes the new file beside the old one and replaces it only once it is whole, so
        // no copy under another name is ever left with the data.
        db::repairDatabase(percorso);
        db::compactDatabase(percorso);
    } catch (const db::DbError& e) {
        riuscita = false;
        ui::messageBox(QStringLiteral("Compattazione non eseguita: si è verificato l'errore ") +
                           QString::number(e.number()) + QStringLiteral(". L'archivio è rimasto com'era.") +
                           DettaglioErrore(e.description()),
                       QString(), ui::Buttons::OK, ui::Icon::Exclamation);
    }
    if (riuscita && primaDiRiaprire)
        primaDiRiaprire();
    try {
        ApriDbAssegnazioni();
    } catch (const db::DbError& e) {
        ui::messageBox(QStringLiteral("Impossibile riaprire l'archivio agenti: si è verificato l'errore ") +
                           QString::number(e.number()) + QLatin1Char('.') + DettaglioErrore(e.description()),
                       QString(), ui::Buttons::OK, ui::Icon::Exclamation);
        return false;
    }
    return riuscita;
}

bool Assegnazioni::LetturaProtetta(const std::function<void()>& lettura) const
{
    try {
        lettura();
        return true;
    } catch (const db::DbError& e) {
        ui::beep();
        ui::messageBox(QStringLiteral("Impossibile leggere l'archivio agenti: si è verificato l'errore ") +
                           QString::number(e.number()) + QStringLiteral(". Le assegnazioni non possono essere mostrate.") +
                           DettaglioErrore(e.description()),
                       QString(), ui::Buttons::OK, ui::Icon::Exclamation);
        return false;
    }
}

QString Assegnazioni::DettaglioErrore(const QString& causa) const
{
    return QStringLiteral("\r\nArchivio: ") + win::resolvePath(PercorsoDbAgenti) + QStringLiteral("\r\nCausa: ") + causa;
}

QList<RigaAssegnazione> Assegnazioni::Righe() const
{
    QList<RigaAssegnazione> righe;
    if (!assegnazioni_ || assegnazioni_->recordCount() == 0)
        return righe;
    assegnazioni_->moveFirst();
    while (!assegnazioni_->eof()) {
        RigaAssegnazione r;
        const auto v = [this](const char* campo) { return assegnazioni_->value(QString::fromLatin1(campo)); };
        r.Anno = v("Anno").toString();
        r.CodAgente = v("CodAgente").toString();
        r.CodArticolo = v("CodArticolo").toString();
        r.Assegnato = v("Assegnato").toDouble();
        r.Variazioni = v("Variazioni").toDouble();
        r.Impegnato = v("Impegnato").toDouble();
        r.Venduto = v("Venduto").toDouble();
        r.Disponibile = v("Disponibile").toDouble();
        r.DataAggiornamento = v("Data Aggiornamento").toDate();
        righe << r;
        assegnazioni_->moveNext();
    }
    return righe;
}

}  // namespace cellarix::velmstat
