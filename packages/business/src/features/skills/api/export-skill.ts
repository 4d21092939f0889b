// GET /skills/{id}/export: the skill as a zip, saved under the server's file name.
import { consoleApi } from "../../../api/console-api";
import { readDownload, saveBytes } from "../../../lib/file-download";
import { skillPath } from "./skill-records";

export async function exportSkill(id: string) {
  const response = await consoleApi.requestRaw(`${skillPath(id)}/export`);
  return readDownload(response, `${id}.zip`);
}

/** Exports and saves; false when the browser refused to save. */
export async function exportAndSaveSkill(id: string): Promise<boolean> {
  const { bytes, fileName } = await exportSkill(id);
  return saveBytes(bytes, fileName);
}
