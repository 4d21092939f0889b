export default {
  secrets: {
    secretKeyLabel: "Secret Key",
    previewColumn: "Value",
    valueUnsetTitle: "Value not set yet",
    descriptionTitle: "No description",
    emptyTitle: "No key yet",
    emptyDescription:
      "Store API keys and passwords here. Agents receive them only when they run; the values are never shown again.",
    editor: {
      keyDetails: "Key details",
      keyUsageDescriptionKeyModified:
        "Leave the value empty to keep the stored one. Changing the key requires entering the value again.",
      createWorkspaceKeyInterfaceReturn:
        "Create a key for your workspace. The value is stored on the server and never shown again.",
      exampleOpenaiApiKeyPlaceholder: "For example OPENAI_API_KEY",
      newValueLabel: "Value",
      leaveBlankRetainPlaceholder: "Leave blank to keep the current value",
      enterKeyPlaintextPlaceholder: "Enter the key in plain text",
      instructionsColumn: "Description",
      explainWhatScenarioKeyPlaceholder: "Explain what this key is for",
      modifyingSecretKeyMustReError: "Changing the key requires entering the value again",
      keyDeletedSuccess: "Key deleted",
      failedDeleteKeyError: "Failed to delete the key",
      renameOldKeyNotDeletedError: "Saved under the new key, but the old key {{key}} could not be deleted:",
      keyRequiredError: "Enter a key",
      keyTooLongError: "The key may have at most 128 characters",
      keyCharactersError: "The key must not contain line breaks, control characters or slashes",
      keyExistsError: "A key with this name already exists; edit it instead",
      valueTooLongError: "The value may be at most 64 KB",
      descriptionTooLongError: "The description may have at most 2000 characters",
    },
  },
};
