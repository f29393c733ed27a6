#include "app/qt/t_application.h"

int main(int argc, char* argv[]) {
  velmora::TApplication application(argc, argv);
  return application.Run();
}
