#include "APNSwitch/Screens/RootViewController.h"
