#include "myApp.h"

wxIMPLEMENT_APP_NO_MAIN(myApp);

int main(int argc, char** argv) { return myApp::Main(argc, argv); }
