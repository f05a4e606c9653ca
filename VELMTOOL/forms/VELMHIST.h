#pragma once
#include "VELMTOOL/forms/Finestra.h"

namespace cellarix::velmtool {

class VELMHIST : public Finestra {
    Q_OBJECT
public:
    explicit VELMHIST(QWidget* parent = nullptr);
    bool Form_Load();
};

}  // namespace cellarix::velmtool
