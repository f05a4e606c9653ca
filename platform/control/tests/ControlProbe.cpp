// A small add-on for the control's tests: it logs every event with its arguments to the UI log,
// answers the row events through the members, reads the document window's fields, opens a modal
// dialog on event 12 for a document made from another one (a function number other than 0) and
// ends on event 10.
#include "platform/control/FinestraHost.h"
#include "platform/control/Vasocx32.h"
#include "platform/ui/ScriptDriver.h"
#include "platform/ui/UiRecorder.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace cellarix;
using namespace cellarix::control;

namespace {

void scrivi(const QString& riga)
{
    ui::writeScriptLog(riga);
}

QString campo(Hwnd riga, int id)
{
    char buffer[30];
    const long lunghezza = SendMessageA(GetDlgItem(GetParent(riga), id), WM_GETTEXT, 30, buffer);
    return QStringLiteral("%1:%2:%3").arg(id).arg(lunghezza).arg(QString::fromLatin1(buffer, lunghezza));
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget form;
    form.setObjectName(QStringLiteral("VasVb"));
    auto* c = new Vasocx32(&form);
    QObject::connect(c, &Vasocx32::EventoApertura9, [](Hwnd h) { scrivi(QStringLiteral("E9\t%1").arg(h)); });
    QObject::connect(c, &Vasocx32::EventoChiusura10, [&form](Hwnd h) {
        scrivi(QStringLiteral("E10\t%1").arg(h));
        SetFocus(h);
        form.close();
    });
    QObject::connect(c, &Vasocx32::EventoDocumento12, [c, &form](int16_t f, const QString& t) {
        scrivi(QStringLiteral("E12\t%1\t").arg(f) + ui::logField(t) + u'\t' + campo(kFinestraRiga, 171));
        if (f == 0)
            return;
        QDialog dialogo(&form);
        dialogo.setObjectName(QStringLiteral("Dialogo"));
        auto* layout = new QVBoxLayout(&dialogo);
        auto* nota = new QLineEdit;
        nota->setObjectName(QStringLiteral("Nota"));
        auto* ok = new QPushButton(QStringLiteral("OK"));
        ok->setObjectName(QStringLiteral("Ok"));
        layout->addWidget(nota);
        layout->addWidget(ok);
        QObject::connect(ok, &QPushButton::clicked, &dialogo, &QDialog::accept);
        if (dialogo.exec() == QDialog::Accepted)
            c->ScriviRiga(nota->text(), 0);
    });
    QObject::connect(c, &Vasocx32::EventoDocumento13, [](int16_t f, const QString& t) {
        scrivi(QStringLiteral("E13\t%1\t").arg(f) + ui::logField(t));
    });
    QObject::connect(c, &Vasocx32::EventoDocumento14, [](int16_t f, const QString& t) {
        scrivi(QStringLiteral("E14\t%1\t").arg(f) + ui::logField(t));
    });
    // A new row: the add-on marks it and reads the causal and the customer of the document.
    QObject::connect(c, &Vasocx32::EventoRiga16, [](Hwnd h, int16_t r, QString* t) {
        scrivi(QStringLiteral("E16\t%1\t%2\t").arg(h).arg(r) + ui::logField(*t) + u'\t' + campo(h, 192) + u'\t' +
               campo(h, 225) + u'\t' + campo(h, 999));
        *t = t->toUpper() + QChar(0) + QStringLiteral("after the NUL");
    });
    QObject::connect(c, &Vasocx32::EventoRiga17, [](Hwnd h, int16_t r, const QString& t) {
        scrivi(QStringLiteral("E17\t%1\t%2\t").arg(h).arg(r) + ui::logField(t));
    });
    QObject::connect(c, &Vasocx32::EventoRiga18, [](Hwnd h, int16_t r, QString* t) {
        scrivi(QStringLiteral("E18\t%1\t%2\t").arg(h).arg(r) + ui::logField(*t));
        t->append(QStringLiteral("\tok"));
    });
    // A row added (the body's last): the add-on writes a row of its own past the end of the body,
    // which follows the last row, rewrites it there and reads it back.
    QObject::connect(c, &Vasocx32::EventoRiga22, [c](Hwnd h, int16_t r, const QString& t) {
        scrivi(QStringLiteral("E22\t%1\t%2\t").arg(h).arg(r) + ui::logField(t));
        c->PosizionaRiga(r);
        c->ScriviRiga(QStringLiteral("chiusura"), int16_t(r + 3));
        c->ScriviRiga(QStringLiteral("riscritta"), int16_t(r + 1));
        const QString scritta = c->LeggiRiga(int16_t(r + 1));
        const QString vuota = c->LeggiRiga(int16_t(r + 3));
        const QString propria = c->LeggiRiga(r);
        scrivi(QStringLiteral("READBACK\t") + scritta + u'\t' + vuota + u'\t' + propria);
    });
    for (auto segnale : {&Vasocx32::EventoRiga23, &Vasocx32::EventoRiga24, &Vasocx32::EventoRiga25}) {
        const int numero = segnale == &Vasocx32::EventoRiga23 ? 23 : segnale == &Vasocx32::EventoRiga24 ? 24 : 25;
        QObject::connect(c, segnale, [numero](Hwnd h, int16_t r, const QString& t) {
            scrivi(QStringLiteral("E%1\t%2\t%3\t").arg(numero).arg(h).arg(r) + ui::logField(t));
        });
    }
    return eseguiAddOn(*c, documentoMagazzino());
}
