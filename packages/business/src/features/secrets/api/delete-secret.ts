// DELETE /secrets/{secretKey}.
import { consoleApi } from "../../../api/console-api";
import { secretPath } from "./secret-records";

export async function deleteSecret(key: string) {
  await consoleApi.requestJSON(secretPath(key), undefined, "DELETE");
}
