#include "Apps/Screens/AppsViewController.h"
