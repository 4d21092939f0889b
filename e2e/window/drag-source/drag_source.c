/* A window that offers files for dragging, for the real-window drop tests.
 * Usage: orvane-drag-source <title> <file>...
 * The whole window is the drag handle; it offers the files as a GdkFileList,
 * which GTK also serves as text/uri-list. Prints "ready" once shown and
 * "drag-end <deleted?>" when a drag ends. */
#include <gtk/gtk.h>
#include <stdio.h>

static GSList* files;

static GdkContentProvider* on_prepare(GtkDragSource* source, double x, double y, gpointer data) {
  (void)source, (void)x, (void)y, (void)data;
  GdkFileList* list = gdk_file_list_new_from_list(files);
  GdkContentProvider* provider = gdk_content_provider_new_typed(GDK_TYPE_FILE_LIST, list);
  g_boxed_free(GDK_TYPE_FILE_LIST, list);
  return provider;
}

static void on_drag_end(GtkDragSource* source, GdkDrag* drag, gboolean deleted, gpointer data) {
  (void)source, (void)drag, (void)data;
  printf("drag-end %d\n", deleted ? 1 : 0);
  fflush(stdout);
}

static void on_map(GtkWidget* widget, gpointer data) {
  (void)widget, (void)data;
  printf("ready\n");
  fflush(stdout);
}

static void on_activate(GtkApplication* app, gpointer title) {
  GtkWidget* window = gtk_application_window_new(app);
  gtk_window_set_title(GTK_WINDOW(window), title);
  gtk_window_set_default_size(GTK_WINDOW(window), 200, 200);
  GtkWidget* handle = gtk_label_new("drag me");
  gtk_widget_set_hexpand(handle, TRUE);
  gtk_widget_set_vexpand(handle, TRUE);
  GtkDragSource* source = gtk_drag_source_new();
  gtk_drag_source_set_actions(source, GDK_ACTION_COPY);
  g_signal_connect(source, "prepare", G_CALLBACK(on_prepare), NULL);
  g_signal_connect(source, "drag-end", G_CALLBACK(on_drag_end), NULL);
  gtk_widget_add_controller(handle, GTK_EVENT_CONTROLLER(source));
  gtk_window_set_child(GTK_WINDOW(window), handle);
  g_signal_connect_after(window, "map", G_CALLBACK(on_map), NULL);
  gtk_window_present(GTK_WINDOW(window));
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s <title> <file>...\n", argv[0]);
    return 2;
  }
  for (int i = argc - 1; i >= 2; --i) files = g_slist_prepend(files, g_file_new_for_commandline_arg(argv[i]));
  GtkApplication* app = gtk_application_new(NULL, G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(on_activate), argv[1]);
  int status = g_application_run(G_APPLICATION(app), 1, argv);
  g_object_unref(app);
  g_slist_free_full(files, g_object_unref);
  return status;
}
