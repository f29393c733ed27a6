#include <windows.h>

#include "velmora_program.h"

// No command line, no configuration: the window is all there is.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
  velmora::win32::VelmoraProgram program;
  program.Start();
  return program.Run(showCommand);
}
