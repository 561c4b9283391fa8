#pragma once
// Screenshots of what a test shows, for a person to look at: taken only when TERVALIS_SHOT_DIR names a folder
// (the test then runs under Xvfb on the xcb platform, as the screenshot scripts start it); otherwise nothing is
// written and the test runs headless as always.
#include <QString>

namespace TestSupport {

// Lets the queued layouts and paints run, so that the screen shows the widgets as they now stand.
void Settle();

// The folder asked for, empty when no pictures are wanted.
QString ShotDir();

// The whole screen saved as NAME.png in the folder asked for (`import -window root`); nothing without one.
void Shot(const QString& name);

}  // namespace TestSupport
