// The main of the window tests: one application object for the whole program, on Qt's offscreen
// platform unless the environment names another.
#include <gtest/gtest.h>

#include <QtGlobal>

#include "app/qt/t_application.h"

int main(int argc, char* argv[]) {
  testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  velmora::TApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
