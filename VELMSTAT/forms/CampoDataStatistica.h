#pragma once
#include "shared/forms/CampoData.h"

namespace cellarix::velmstat {

// A masked date field of this program: digits only, no key for today's date.
class CampoDataStatistica : public CampoData {
    Q_OBJECT
public:
    explicit CampoDataStatistica(QWidget* parent = nullptr, QChar segnaposto = QLatin1Char('_'))
        : CampoData(parent, segnaposto)
    {
    }

protected:
    void keyPressEvent(QKeyEvent* evento) override;
};

}  // namespace cellarix::velmstat
