#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>

#include "app/qt/t_application.h"
#include "app/qt/unit1.h"

namespace velmora::testing {

inline TApplication& App() {
  return *static_cast<TApplication*>(QCoreApplication::instance());
}

// A fresh main window for each test, shown and active, as start-up leaves it.
class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = std::make_unique<TForm1>(App().Regional(), App().Files());
    Form1 = form_.get();
    form_->show();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  }
  void TearDown() override {
    Form1 = nullptr;
    form_.reset();
  }
  TForm1& Form() { return *form_; }

 private:
  std::unique_ptr<TForm1> form_;
};

}  // namespace velmora::testing
