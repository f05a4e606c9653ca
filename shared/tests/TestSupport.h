#pragma once
// What the tests of the foundation share: one QApplication, a company of their own with the UI
// recorder and a recording printer list in place, and a way to act on a modal dialog once it shows.
#include "platform/ui/RecordingPrinter.h"
#include "platform/ui/UiRecorder.h"
#include "testing/Applicazione.h"
#include "testing/TempCompany.h"

#include <QApplication>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace cellarix::test {

void ensureApp();

// First base of a fixture whose members are widgets.
struct ConApplicazione {
    ConApplicazione() { ensureApp(); }
};

using cellarix::testing::quandoModale;

// Widgets need the window active for focus to move.
void attiva(QWidget* finestra);

class Azienda : public ::testing::Test {
protected:
    Azienda();

    // The printer configuration lives in the Windows folder ("Configurazione globale=NO").
    QString vastroIni() const;
    void scrivi(const QString& sezione, const QString& chiave, const QString& valore) const;
    QStringList righeUi() const { return registro.lines(); }

    cellarix::testing::TempCompany azienda;
    ui::UiRecorder registro;
    ui::ScopedUi usaRegistro{registro};
    // Two printers besides the PDF one; the desktop's default is the second.
    ui::RecordingPrinterSystem stampanti{{{QStringLiteral("Laser"), QStringLiteral("CUPS"), QStringLiteral("CUPS:")},
                                          {QStringLiteral("Ufficio"), QStringLiteral("CUPS"), QStringLiteral("CUPS:")},
                                          {QStringLiteral("PDF"), QStringLiteral("PDF"), QStringLiteral("FILE:")}},
                                         1};
    ui::ScopedPrinterSystem usaStampanti{stampanti};
};

}  // namespace cellarix::test
