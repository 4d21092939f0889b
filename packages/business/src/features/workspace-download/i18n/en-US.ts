export default {
  workspaceDownload: {
    downloadAgain: "Download again",
    downloadingDescription: "Preparing {{fileName}}",
    downloadingTitle: "Preparing download",
    failedDescription: "The file could not be downloaded. Try again later.",
    failedTitle: "Unable to download file",
    invalidDescription: "The download address does not contain a valid workspace file path.",
    invalidTitle: "Invalid download address",
    retry: "Retry",
    startedDescription: "The download for {{fileName}} has started.",
    startedTitle: "Download started",
    unavailableDescription: "This browser cannot start the file download.",
  },
};
