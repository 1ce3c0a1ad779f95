#include "Contacts/Screens/ContactsViewController.h"
