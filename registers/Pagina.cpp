#include "registers/Pagina.h"

#include "shared/output/DispositivoUscita.h"

namespace cellarix::registri {

UscitaPagina UscitaDispositivo(DispositivoUscita& d)
{
    UscitaPagina u;
    u.riga = [&d](QString& riga) { d.output_riga(riga); };
    u.espelli = [&d] { d.NuovaPaginaStampante(); };
    u.suStampante = [&d] { return d.opzioneScelta() == 0; };
    return u;
}

PaginaRegistro::PaginaRegistro(FormaPagina f) : forma(std::move(f))
{
    for (int i = 0; i < forma.righe; ++i)
        RigheTestata << QString();
}

void PaginaRegistro::inizia()
{
    npag = 0;
    nuovaSezione();
}

void PaginaRegistro::nuovaSezione()
{
    Primst = 0;
    Cr = 0;
}

void PaginaRegistro::emetti(QString riga)
{
    if (uscita.riga)
        uscita.riga(riga);
}

void PaginaRegistro::NuovaPagina()
{
    ++npag;
    QString& numerata = RigheTestata[forma.rigaNumero];
    if (numerata.size() < 128)
        numerata = numerata.leftJustified(128);
    const QString numero = QString::number(npag);
    numerata.replace(124, 4, (QStringLiteral("0000") + numero).right(4));

    const bool stampante = uscita.suStampante && uscita.suStampante();
    if (stampante && Primst == 1) {
        emetti(RigheTestata[forma.rigaChiusura]);
        if (uscita.espelli)
            uscita.espelli();
    } else {
        Primst = 1;
    }
    for (int i = 0; i < MargineAlto; ++i)
        emetti(QString());
    int scritte = 0;
    for (int k : forma.testata) {
        if (RigheTestata[k].isEmpty())
            continue;
        emetti(RigheTestata[k]);
        ++scritte;
    }
    Cr = int16_t(LunghezzaPagina - scritte - MargineAlto - MargineBasso - 4);
}

void PaginaRegistro::ChiusuraPagina()
{
    ChiusuraPagina(RigheTestata[forma.rigaChiusura]);
}

void PaginaRegistro::ChiusuraPagina(const QString& chiusura)
{
    emetti(chiusura);
    for (int i = 1, k = Cr; k >= 2; ++i, --k)
        emetti(QString(2 * i - 1, u' ') + QStringLiteral("***"));
    if (uscita.suStampante && uscita.suStampante() && uscita.espelli)
        uscita.espelli();
}

void PaginaRegistro::scrivi(QString riga)
{
    --Cr;
    if (Cr < 0) {
        NuovaPagina();
        --Cr;
    }
    emetti(std::move(riga));
}

void PaginaRegistro::scriviNota(QString riga)
{
    --Cr;
    emetti(std::move(riga));
}

}  // namespace cellarix::registri
