// The host records' images as the programs decode them: every field of every layout read from the
// same bytes (text in Windows-1252, little-endian numbers), the text taken as a date, the numbers
// written as the listings and registers write them.
#include "fuzz/Ambiente.h"
#include "shared/codec/Cp1252.h"
#include "shared/helpers/ControllaData.h"
#include "shared/helpers/Date.h"
#include "shared/records/Record.h"
#include "shared/records/RecordType.h"
#include "shared/text/VbText.h"

#include <stdexcept>

using namespace cellarix;

namespace {

void numero(double v)
{
    vb::Str(v);
    vb::TestoRegionale(v);
    vb::Format(v, u"#,##0.00");
    vb::Format(v, u"0");
    vb::Int(v);
    vb::Fix(v);
    // Out of range is the language's overflow error, thrown.
    try {
        vb::CInt(v);
    } catch (const std::exception&) {
    }
    try {
        vb::CLng(v);
    } catch (const std::exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t n)
{
    const QByteArray ingresso = fuzz::Dati(dati, n);
    cp1252::encode(cp1252::decode(ingresso));
    const QString comeTesto = cp1252::decode(ingresso.left(64));
    // A hexadecimal or octal number past 32 bits is the language's overflow error, thrown.
    try {
        vb::Val(comeTesto);
        vb::CDbl(comeTesto);
    } catch (const std::overflow_error&) {
    }
    // The first byte picks the layout, the rest is its image: each run decodes one record whole.
    const auto& tipi = rec::allRecordTypes();
    if (ingresso.isEmpty() || tipi.empty())
        return 0;
    {
        const rec::RecordType* tipo = tipi[size_t(uint8_t(ingresso[0])) % tipi.size()];
        QByteArray immagine = ingresso.mid(1, tipo->length);
        immagine.append(tipo->length - immagine.size(), '\0');
        const rec::Record r(*tipo, immagine);
        for (const rec::FieldDesc& campo : tipo->fields) {
            if (!campo.isNamed())
                continue;
            const QString nome = QString::fromLatin1(campo.name.data(), qsizetype(campo.name.size()));
            for (int i = campo.isArray() ? 1 : 0; i <= (campo.isArray() ? campo.count : 0); ++i) {
                const QVariant v = r.value(nome, i);
                if (campo.kind == rec::FieldKind::Text) {
                    const QString t = v.toString();
                    ControllaData(t);
                    DataIntera(t);
                    DataGGMMAAAA(t);
                    ConvertiData(t);
                    RovesciaData(t);
                } else {
                    numero(v.toDouble());
                }
            }
        }
    }
    return 0;
}
