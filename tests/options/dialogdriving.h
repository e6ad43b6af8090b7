#pragma once
// Finding a dialog's controls by name and clicking them as a user would: a tick box or an
// option button on its indicator (a wide box's middle can lie beyond its text).
#include <QCheckBox>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace qor::test {

template <class T> T *child(QWidget &w, const QString &name)
{
    T *c = w.findChild<T *>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

template <class T> T *child(QWidget &w, const char *name)
{
    return child<T>(w, QLatin1String(name));
}

inline void clickOn(QWidget *w)
{
    if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
    else
        QTest::mouseClick(w, Qt::LeftButton);
}

} // namespace qor::test
