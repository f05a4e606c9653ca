#pragma once
// The production window of bottling and packaging: the product loaded, its bill of materials exploded
// into the component grid, the components corrected by hand, the run posted.
#include <QDialog>

namespace cellarix::velmcops {

class Form16 : public QDialog {
    Q_OBJECT
public:
    explicit Form16(QWidget* parent = nullptr);
    ~Form16() override;

    // Start-up. False when the program must end (the user has been told).
    bool Form_Load();
};

}  // namespace cellarix::velmcops
