#pragma once
#include "VELMTOOL/forms/Finestra.h"

namespace cellarix::velmtool {

class Form3 : public Finestra {
    Q_OBJECT
public:
    explicit Form3(QWidget* parent = nullptr);
    bool Form_Load();
};

}  // namespace cellarix::velmtool
