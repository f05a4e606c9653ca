/*
 * Connects the host control's events to the commission processing and keeps them in sequence. The
 * grid dialog runs its own event loop inside exec(), so a document or the closing event can arrive
 * while an entry is still being handled. Such documents are queued and the closing is remembered,
 * and both are dealt with when the current entry is finished.
 */
#include "VELMCOMM/forms/FormVelmcomm.h"

#include "VELMCOMM/forms/Maturapr.h"
#include "shared/host/Librerie.h"

namespace cellarix::velmcomm {

FormVelmcomm::FormVelmcomm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VELMCOMM"));
    setWindowTitle(kTitoloPrincipale);
    Vasocx321 = new control::Vasocx32(this);
    Vasocx321->setObjectName(QStringLiteral("Vasocx321"));
    Vasocx321->impostazioni = {QStringLiteral("[vastro 2004]"), QStringLiteral("VELMCOMM"), QStringLiteral("Prima Nota"),
                               QStringLiteral("C:\\CELLARIX\\VELMCOMM.EXE")};
    s_.handle = hWnd(this);
    connect(Vasocx321, &control::Vasocx32::EventoApertura9, this, [this](control::Hwnd) { EventoApertura9(); });
    connect(Vasocx321, &control::Vasocx32::EventoDocumento13, this,
            [this](int16_t, const QString& testo) { EventoDocumento(testo); });
    connect(Vasocx321, &control::Vasocx32::EventoDocumento14, this,
            [this](int16_t, const QString& testo) { EventoDocumento(testo); });
    connect(Vasocx321, &control::Vasocx32::EventoChiusura10, this,
            [this](control::Hwnd finestra) { EventoChiusura10(finestra); });
}

void FormVelmcomm::EventoApertura9()
{
    // With aperto_ still false, a later closing event does not close files that ApriFiles has
    // already closed.
    if (!ApriFiles(s_)) {
        Vasocx321->terminaAddOn();
        return;
    }
    aperto_ = true;
}

void FormVelmcomm::EventoDocumento(const QString& testo)
{
    if (inCorso_) {
        inAttesa_ << testo;
        return;
    }
    inCorso_ = true;
    TrattaProvvigioni(testo);
    // Taken from the front, so entries keep their order of arrival, including those added during
    // this loop.
    while (!inAttesa_.isEmpty())
        TrattaProvvigioni(inAttesa_.takeFirst());
    inCorso_ = false;
    // inCorso_ must be false by now, or the closing would only be put off again.
    if (chiusuraInAttesa_)
        EventoChiusura10(*chiusuraInAttesa_);
}

void FormVelmcomm::TrattaProvvigioni(const QString& CampiChiaveRecord)
{
    velmcomm::TrattaProvvigioni(s_, CampiChiaveRecord, [this] {
        Maturapr griglia(s_, this);
        griglia.exec();
    });
}

void FormVelmcomm::EventoChiusura10(control::Hwnd finestra)
{
    if (inCorso_) {
        chiusuraInAttesa_ = finestra;
        return;
    }
    chiusuraInAttesa_.reset();
    if (aperto_) {
        aperto_ = false;
        ChiudiFiles(s_);
    }
    control::SetFocus(finestra);
    close();
}

}  // namespace cellarix::velmcomm
