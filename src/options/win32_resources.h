/* Resource numbers of the program's Win32 resources (kestrin.rc). Read by
   windres as well as by the C++ code, so plain C preprocessor only. */
#ifndef KESTRIN_OPTIONS_WIN32_RESOURCES_H_
#define KESTRIN_OPTIONS_WIN32_RESOURCES_H_

/* The program icon: the first icon group, the one Explorer shows. */
#define KESTRIN_ICON_RESOURCE 1
/* The options dialog template. */
#define KESTRIN_DIALOG_RESOURCE 101
/* The 50 x 40 pixel, 16-colour weather picture of the dialog. */
#define KESTRIN_PICTURE_RESOURCE 103

#endif /* KESTRIN_OPTIONS_WIN32_RESOURCES_H_ */
