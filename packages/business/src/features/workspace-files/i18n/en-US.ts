export default {
  filePreview: {
    workspace: {
      copyFileReference: "Copy file reference",
      directory: "Empty directory",
      directoryReadFailedDescription: "The directory could not be read. Try again later.",
      rootName: "Workspace",
      loadingCatalog: "Loading directory…",
      sessionDirectoryPending: "The current session directory is not ready yet.",
      startSelectingFileLeftViewDescription: "Select a file on the left to view it here.",
      unableReadDirectoryTitle: "Unable to read directory",
      systemRoots: {
        agentSessions: { name: "Agent sessions", description: "View Agent sessions and their published artifacts." },
        businessSpaces: { name: "Business spaces", description: "Shared business materials and files." },
        projectFiles: { name: "Project files", description: "Project-related files and materials." },
        sharedFiles: { name: "Shared files", description: "Files and materials shared across this instance." },
        uploads: { name: "Uploads", description: "Files uploaded from sessions or the workspace." },
        workgroupMaterials: {
          name: "Workgroup materials",
          description: "Materials and artifacts created through workgroup collaboration.",
        },
      },
    },
  },
};
