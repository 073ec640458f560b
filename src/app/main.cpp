/*
 * Process entry point: all startup and shutdown happen inside RunMainApp.
 */
#include "app/mainapp.h"

int main(int argc, char** argv) { return vidarc::RunMainApp(argc, argv); }
