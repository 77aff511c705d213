// Unit2: the information window, the program's about box. A label and a
// group of five items: the first four put the program's name, author,
// publisher or build date into the label, the fifth shows a one-line
// description in a message dialog. The window is not modal; closing it
// only hides it, and it keeps its item and label for the next showing.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "ui/radio_group.h"

namespace ui {

class TForm2 : public QWidget {
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    QPushButton* BitBtn1;
    TRadioGroup* RadioGroup1;
    QLabel* Label1;

public slots:
    void RadioGroup1Click();
    void BitBtn1Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showDescription();
};

// The information window, set while it exists.
extern TForm2* Form2;

}  // namespace ui
