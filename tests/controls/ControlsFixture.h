#pragma once
// Puts the control library's process-wide state back before each case: the century window, the format settings
// and the main form, with "today" fixed at 15 June 2026. And what the look tests share.
#include <QList>
#include <QPoint>

#include <gtest/gtest.h>

class QDialog;
class QImage;
class QWidget;

class ControlsTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// ---- look tests
// With TERVALIS_SCREENSHOTS naming a folder, keeps `image` there as the PNG file `name`.
void KeepShot(const QImage& image, const char* name);
// What the user sees of `windows`: the screen under them on the xcb platform, else each window painted where it
// stands over a desktop blue.
QImage ScreenOf(const QList<QWidget*>& windows);
// "OK" (the default button) at `okAt` in `form` and "Annulla" beside it.
void AddOkCancel(QDialog& form, QPoint okAt);
// Shows `form` and waits until it is the active window; false when it never becomes one.
bool ShowActive(QDialog& form);
// A drop-down `popup` of `edit` lies right under it, right edges aligned.
void ExpectDropsUnder(const QWidget& popup, const QWidget& edit);
