// The OK run: its refusals and questions end it before anything is opened; a run writes the device
// and reports the count.
#include "VELMLART/AltriDatiTesto.h"
#include "VELMLART/Elenco.h"
#include "VELMLART/Esecuzione.h"
#include "VELMLART/tests/Archivio.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/UiRecorder.h"
#include "shared/codec/Cp1252.h"
// DispositivoUscita.h keeps a QPointer<QWidget> without including QWidget.
#include <QWidget>
#include "shared/output/DispositivoUscita.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

namespace cellarix::velmlart {
namespace {

using cellarix::ui::Answer;

// Drives EseguiOK from end to end: the choices go in through stato and sel, the answers are queued
// in recorder, and the results are read from the text file, the dialog log and the form callbacks.
class EsecuzioneTest : public ::testing::Test {
protected:
    static constexpr qintptr H = 5151;

    void SetUp() override
    {
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        ASSERT_EQ(host::VBInit(H), 1);
        for (int16_t f : {1, 14, 15, 10, 4, 3, 0, 28, 29, 8, 51})
            host::AperturaFile(H, f, 2);
        stato.handle = H;
        stato.StringaAltriDati = StringaAltriDatiIniziale();
        // The device asks for the option through this lambda, which reads the member at the time
        // of the call. A test can therefore change opzione after SetUp and still have it count.
        dispositivo.collega([this] { return opzione; }, [] { return kTitolo; });
        form.fuoco = [this](const QString& c) { fuoco << c; };
        form.pannello = [this](const QString& t) { pannello = t; };
        form.azienda = [] { return QStringLiteral("Cantina Sociale di Prova"); };
        ui = std::make_unique<cellarix::ui::ScopedUi>(recorder);
    }
    void TearDown() override
    {
        ui.reset();
        host::VBEnd(H);
    }

    // stato and sel are passed as they stand, so whatever one run leaves in them is what the next
    // run in the same test starts from.
    void esegui() { EseguiOK(stato, sel, dispositivo, form); }

    QString box(const QString& titolo, const char* icona, const char* bottoni, const QString& testo) const
    {
        return QStringLiteral("BOX\t%1\t%2\t%3\t%4").arg(titolo, QLatin1String(icona), QLatin1String(bottoni), testo);
    }

    QString file() const { return azienda.root() + QStringLiteral("/Quivel.txt"); }

    // A file that cannot be opened gives an empty list. Otherwise the text must end in CR LF, and
    // that last pair is cut before the split, or the list would end with an empty line that the
    // listing never wrote.
    QStringList righeFile() const
    {
        QFile f(file());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QString testo = cp1252::decode(f.readAll());
        EXPECT_TRUE(testo.endsWith(QLatin1String("\r\n")));
        testo.chop(2);
        return testo.split(QStringLiteral("\r\n"));
    }

    prova::AziendaProva azienda;
    cellarix::ui::UiRecorder recorder;
    std::unique_ptr<cellarix::ui::ScopedUi> ui;
    DispositivoUscita dispositivo;
    int opzione = 2;
    Stato stato;
    Selezioni sel;
    AzioniForm form;
    QStringList fuoco;
    // Starts with some text so that finding it empty after a run proves the run cleared it.
    QString pannello = QStringLiteral("testo");
};

TEST_F(EsecuzioneTest, ATextFileRun)
{
    stato.CampiInStampa = QStringLiteral("09");
    sel.A_Cod_articolo = QStringLiteral("A200");
    // A count left over from earlier. The listing handles two articles and the run ends with 0, so
    // neither 99 nor 2 may remain.
    stato.NumElaborati = 99;
    recorder.queueSaveFile(file());
    esegui();
    EXPECT_EQ(righeFile(), (QStringList{QStringLiteral("Progr.|Codice       |Descrizione Articolo          |"),
                                        QStringLiteral("     1|A100         |Barbera d'Asti DOCG           |"),
                                        QStringLiteral("     2|A200         |Dolcetto d'Alba               |")}));
    const QStringList log = recorder.lines();
    ASSERT_EQ(log.size(), 3) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("SAVE\t")));
    EXPECT_TRUE(log[0].contains(QStringLiteral("\tQuivel.txt\tTXT\t")));
    EXPECT_EQ(log[1], QStringLiteral("BEEP"));
    EXPECT_EQ(log[2], box(kTitolo, "information", "OK", QStringLiteral("Elaborazione terminata")));
    EXPECT_EQ(stato.NumElaborati, 0);
    EXPECT_TRUE(pannello.isEmpty());
    // Each hourglass that was switched on has been switched off again.
    EXPECT_EQ(recorder.hourglassDepth(), 0);
}

TEST_F(EsecuzioneTest, SecondDescriptionNeedsTheFirst)
{
    stato.CampiInStampa = QStringLiteral("23");
    esegui();
    EXPECT_EQ(recorder.lines(), QStringList{box(QStringLiteral("Riga 2 descrizione Articolo"), "exclamation", "OK",
                                                QStringLiteral("Occorre selezionare anche il campo Descrizione 1 dell'articolo"))});
    EXPECT_EQ(fuoco, QStringList{QStringLiteral("DatiInStampa_9")});

    // Assigning to the same object drops the log and the queued answers while ui stays attached to
    // it.
    recorder = {};
    // The first description may come after the second: what counts is that 09 is among the codes,
    // not where it stands.
    stato.CampiInStampa = QStringLiteral("2309");
    recorder.queueSaveFile(std::nullopt);
    esegui();
    // Accepted: the run goes on to the device, whose dialog is cancelled: nothing more happens.
    ASSERT_EQ(recorder.lines().size(), 1);
    EXPECT_TRUE(recorder.lines()[0].startsWith(QStringLiteral("SAVE\t")));
    EXPECT_FALSE(QFile::exists(file()));
}

TEST_F(EsecuzioneTest, AMissingPriceListIsAskedAbout)
{
    ValoriAltriDati v;
    v.DatiInStampa[35] = true;
    // List 01 exists in the archive and 03 does not, so the question names 03 alone.
    v.Listino = {QStringLiteral("01"), QStringLiteral("03"), QString(), QString()};
    stato.StringaAltriDati = ComponiStringaAltriDati(v);
    stato.CampiAltriDati = QStringLiteral("35");
    const QString domanda = box(QStringLiteral("Attenzione!"), "none", "YesNo",
                                QStringLiteral("il listino 03 Non esiste. Prosegui con la stampa ?"));
    recorder.queueAnswer(Answer::No);
    esegui();
    // The log stops at the question: No ends the run before the save dialog. stato keeps its
    // choices, so the second run asks the same thing without setting them again.
    EXPECT_EQ(recorder.lines(), (QStringList{QStringLiteral("BEEP"), domanda}));

    recorder = {};
    recorder.queueAnswer(Answer::Yes);
    recorder.queueSaveFile(file());
    sel.A_Cod_articolo = QStringLiteral("A100");
    sel.Ndec = QStringLiteral("2");
    esegui();
    EXPECT_EQ(recorder.lines().mid(0, 2), (QStringList{QStringLiteral("BEEP"), domanda}));
    // The test never fills CodiciListino; the run takes the codes out of StringaAltriDati.
    EXPECT_EQ(stato.CodiciListino[1], QStringLiteral("03"));
    EXPECT_EQ(stato.DepositoLavoro, QStringLiteral("000"));
    // Going on with the missing list keeps its column and prints 0 in it. value(1) gives an empty
    // string if the file has no such line, so the check fails instead of crashing.
    EXPECT_EQ(righeFile().value(1), QStringLiteral("     1|A100         |          5,50|             0|"));
}

TEST_F(EsecuzioneTest, ALineTooWideIsNarrowedThenAskedAbout)
{
    // Builds "000102...22", 23 fields in all. right(2) keeps two digits a code: "07" stays as it
    // is and "012" becomes "12".
    for (int i = 0; i < 23; ++i)
        stato.CampiInStampa += (QStringLiteral("0") + QString::number(i)).right(2);
    // The question is whether to reduce the data, so here Yes ends the run and No lets it go on.
    recorder.queueAnswer(Answer::Yes);
    esegui();
    const QString domanda = box(QStringLiteral("Attenzione!"), "none", "YesNo",
                                QStringLiteral("La Riga di Stampa è superiore a 132 caratteri  e sono stati ridotto a 10 "
                                               "caratteri i campi Numerici. Vuoi ridurre i dati in stampa ?"));
    EXPECT_EQ(recorder.lines(), (QStringList{QStringLiteral("BEEP"), domanda}));

    // No prints the wide lines.
    recorder = {};
    recorder.queueAnswer(Answer::No);
    recorder.queueSaveFile(file());
    sel.A_Cod_articolo = QStringLiteral("A100");
    esegui();
    const QStringList righe = righeFile();
    ASSERT_EQ(righe.size(), 2);
    // Even with the numeric columns at 10 characters the line is over the limit, which is why the
    // question is asked after the narrowing.
    EXPECT_GT(righe[1].size(), 132);
    EXPECT_TRUE(righe[0].contains(QStringLiteral("|Costo Stan|Ultimo Cos|")));
}

TEST_F(EsecuzioneTest, QuestionsBeforeTheWorkAndNothingOnNo)
{
    const auto domanda = [this](const QString& testo) { return box(QStringLiteral("Attenzione!"), "none", "YesNo", testo); };
    const QString ricostruzione = domanda(
        QStringLiteral("Attenzione, la ricostruzione dei saldi dalla lettura dei movimenti di magazzino, in presenza di "
                       "molti articoli e movimenti, può richiedere molto tempo. Confermi la stampa con ricostruzione "
                       "saldi per il periodo dal 01/01/2024 al 31/01/2024 ?"));
    const QString percentuale = box(QStringLiteral("VELMLART"), "none", "OK",
                                    QStringLiteral("Impostare la Percentuale di Variazione"));
    QCoreApplication::setApplicationName(QStringLiteral("VELMLART"));
    // Clears the log and the focus list, queues the answer, runs, and compares the whole log, so
    // an extra question fails as surely as a missing one. stato and sel are not reset: each case
    // builds on the previous one.
    const auto prova = [&](const char* caso, std::optional<Answer> risposta, const QStringList& attese) {
        recorder = {};
        fuoco.clear();
        if (risposta)
            recorder.queueAnswer(*risposta);
        esegui();
        EXPECT_EQ(recorder.lines(), attese) << caso;
    };

    // With the balances from the movements, an operation asks only its own question.
    ValoriAltriDati v;
    v.Da_Movimenti = true;
    v.DataIniziale = 20240101;
    v.DataFinale = 20240131;
    stato.StringaAltriDati = ComponiStringaAltriDati(v);
    // The two digits choose the operation, and the letters are accepted in lower case as well as
    // in upper case.
    sel.Selezioni = QStringLiteral("torvale07****");
    prova("operazione", Answer::No,
          {domanda(QStringLiteral("Confermi l'attivazione della Gestione Lotti sugli articoli selezionati ?"))});
    sel.Selezioni = QStringLiteral("TORVALE11****");
    // Operation 11 brings no question of its own, so the one about rebuilding the balances is
    // asked, just as it is with no operation at all.
    prova("barcode", Answer::No, {ricostruzione});
    sel.Selezioni = kAsterischi;
    prova("saldi", Answer::No, {ricostruzione});
    EXPECT_EQ(stato.DataIniMov, QStringLiteral("20240101"));

    // Operation 06 needs a percentage other than 0.
    const QString variazione = domanda(QStringLiteral("Confermi la Variazione del Costo Standard  dei prodotti "
                                                      "selezionati con la Percentuale Impostata ?"));
    sel.Selezioni = QStringLiteral("TORVALE06****");
    // An empty value, two forms of zero and a text that is no number all count as no percentage.
    // The confirmation comes first, so even after Yes the run stops and the focus goes to Valore.
    for (const char* valore : {"", "0", "0,0", "abc"}) {
        sel.Valore = QString::fromLatin1(valore);
        prova(valore, Answer::Yes, {variazione, percentuale});
        EXPECT_EQ(fuoco, QStringList{QStringLiteral("Valore")}) << valore;
    }

    // The movement change asks first; No leaves its choices for the next run.
    v.Da_Movimenti = false;
    // Operation 06 and the value "abc" are still set from the loop, yet the movement question is
    // the only entry in the log: it comes before them and No ends the run there.
    v.Agg_Campi[1] = true;
    stato.StringaAltriDati = ComponiStringaAltriDati(v);
    prova("agenti e zone", Answer::No,
          {domanda(QStringLiteral("Attenzione, l'operazione scelta modifica i movimenti di magazzino non passati in "
                                  "statistica e privi di testata. Prima di proseguire si consiglia di fare le copie "
                                  "degli archivi. Confermi l'operazione ?"))});
    EXPECT_EQ(stato.VariaCodiciMov, 1);
    EXPECT_FALSE(stato.StringaAltriDati.isEmpty());
}

TEST_F(EsecuzioneTest, NoArticleQualifies)
{
    // A starting code beyond the last article, so the scan finds nothing to print.
    sel.Da_Cod_articolo = QStringLiteral("ZZZ");
    opzione = 1;  // the preview
    esegui();
    EXPECT_EQ(recorder.lines(), (QStringList{QStringLiteral("BEEP"), box(kTitolo, "information", "OK", kNessunArticolo)}));
    EXPECT_EQ(dispositivo.anteprima(), nullptr);
    // QFile::size() gives 0 for a missing file as well as for an empty one, so this holds whether
    // or not the preview file was created.
    EXPECT_EQ(QFile(azienda.cartellaTemporanei() + QStringLiteral("/videotmp.txt")).size(), 0);
}

}  // namespace
}  // namespace cellarix::velmlart
