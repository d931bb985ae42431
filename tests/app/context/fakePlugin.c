/* A stand-in for the federation plug-in library: answers that show what it
   was given, and a working folder it leaves changed. No "startlist". */
#include <string.h>
#include <unistd.h>

static int connected = 0;

int connectMySQL(void* connection)
{
    connected = connection != 0 ? 2 : 1;
    return 0;
}

int dupliFusion(void* window, int event)
{
    (void)window;
    if (chdir("/") != 0)
        return -2;
    return event + 1;
}

int edition(void* window, int event)
{
    (void)window;
    return event;
}

int sendClubQRX(void* window, int event, const char* code)
{
    (void)window;
    (void)event;
    return (int)strlen(code);
}

int showConcurRelais(void* window, int event)
{
    (void)window;
    (void)event;
    return connected;
}

int showParamKVB(void* window, int event, const char* activity)
{
    (void)window;
    (void)event;
    return (int)strlen(activity);
}
