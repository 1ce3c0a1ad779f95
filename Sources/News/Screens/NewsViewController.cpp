#include "News/Screens/NewsViewController.h"
